/*
 * Reduces records to aggregated rows in three phases: Take turns each record into a group number
 * and plain doubles, Merge brings a batch's data into the job's collector, and Write prints a row
 * per group or per composite. groups_ numbers the keys in both modes; with composites, holes_ runs
 * parallel to it, so that one index serves both. Batches have to be merged in input order, since
 * first, last and the rounding of sums depend on it.
 */
#include "aggregate/AggregateCollector.h"

#include "fields/FieldValue.h"
#include "input/CsvReader.h"
#include "output/RowWriter.h"
#include "steps/RecordHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The number a value stands for: a NaN when it is missing or text that is no number.
double NumberOf(LVRUTLExprValue* value) {
    if (IsMissing(value)) {
        return kMissing;
    }
    switch (LVR::ExprValueType(value)) {
        case LVRUTL_TYPE_BOOL:
        case LVRUTL_TYPE_INT:
        case LVRUTL_TYPE_REAL:
            return LVR::ExprValueReal(value);
        default:
            break;
    }
    if (value->type != LVRUTL_TYPE_STRING) {
        return kMissing;
    }
    // Read in place: a string value's text is not copied for every record.
    const ZURUnicodeString& text = *value->payload.string;
    const std::string_view view(text.CastToCharPtr(),
                                static_cast<std::size_t>(text.GetLengthInByte()));
    double number = 0.0;
    return ReadNumberText(view, &number) ? number : kMissing;
}

// What an aggregate takes of a value: the counts only whether it is there, the others its
// number.
double InputOf(AggregateFunction function, LVRUTLExprValue* value) {
    if (function == AggregateFunction::Count || function == AggregateFunction::CountMissing) {
        // 0.0 only says that a value is there; any number but a NaN would count the same.
        return IsMissing(value) ? kMissing : 0.0;
    }
    return NumberOf(value);
}

// Only the job's collector accumulates; a batch's numbers its groups.
std::vector<AggregateFunction> GroupFunctions(const AggregatePlan& aggregate, bool total) {
    // Without functions the table only numbers keys: composites keep their data in holes_, a batch
    // keeps its own in the record vectors.
    if (aggregate.mode == AggregatePlan::Mode::Composites || !total) {
        return {};
    }
    return aggregate.composite.functions;
}

}  // namespace

// Holds aggregate and plan by reference, so both have to outlive the collector. keys_ views the
// strings of names_, so names_ must stay declared before keys_ and must not change afterwards.
AggregateCollector::AggregateCollector(const AggregatePlan& aggregate, const JobPlan& plan,
                                       bool total)
    : aggregate_(aggregate),
      plan_(plan),
      groups_(GroupFunctions(aggregate, total)),
      values_(aggregate.definitions.size()),
      weights_(aggregate.definitions.size(), 1.0),
      names_(aggregate.ColumnNames()),
      keys_(names_.begin(), names_.end()) {}

// Reads the current values of the steps from host, so the steps must have run for this same record
// before the call.
void AggregateCollector::Take(const CsvBatch& batch, std::size_t record, RecordHost& host) {
    key_.Clear();
    for (const OutputColumn& column : aggregate_.keys) {
        if (!column.computed) {
            // A record too short to have the column gets an empty key field instead of reading
            // past its end.
            const bool present = column.index < batch.FieldCount(record);
            key_.Append(present ? batch.Field(record, column.index) : std::string_view());
            continue;
        }
        // text_ is reused from key to key, so it is cleared first; a missing value leaves it empty
        // and appends the same empty field as a short record does.
        text_.clear();
        LVRUTLExprValue* value = host.current(plan_.steps[column.index].position);
        if (!IsMissing(value)) {
            plan_.valueText.Append(text_, value);
        }
        key_.Append(text_);
    }
    const std::size_t group = groups_.Find(key_.text());
    for (std::size_t a = 0; a < aggregate_.definitions.size(); ++a) {
        const AggregateFunction function = aggregate_.definitions[a].function;
        values_[a] =
            InputOf(function, host.current(plan_.steps[aggregate_.valueSteps[a]].position));
        const std::size_t weightStep = aggregate_.weightSteps[a];
        weights_[a] = weightStep == AggregatePlan::kNoStep
                          ? 1.0
                          : NumberOf(host.current(plan_.steps[weightStep].position));
    }
    if (aggregate_.mode == AggregatePlan::Mode::Groups) {
        // The values lie record after record: with 3 aggregates, the second value of record 2
        // (from 0) is at 2 * 3 + 1 = 7. Merge relies on this layout and on all three vectors
        // growing together.
        recordGroups_.push_back(static_cast<std::uint32_t>(group));
        recordValues_.insert(recordValues_.end(), values_.begin(), values_.end());
        recordWeights_.insert(recordWeights_.end(), weights_.begin(), weights_.end());
        return;
    }
    // A key not seen before gets the next free number, so a group equal to holes_.size() is a new
    // hole and needs its samples created before they are indexed.
    if (group == holes_.size()) {
        holes_.emplace_back(aggregate_.definitions.size());
    }
    holes_[group].Add(NumberOf(host.current(plan_.steps[aggregate_.fromStep].position)),
                      NumberOf(host.current(plan_.steps[aggregate_.toStep].position)),
                      values_.data(), weights_.data());
}

// Both collectors must come from the same aggregate plan. The records of later are not cleared, so
// merging it twice would count them twice.
void AggregateCollector::Merge(AggregateCollector& later) {
    if (aggregate_.mode == AggregatePlan::Mode::Groups) {
        // Group numbers are local to a collector: a key that is 0 in the batch may be 3 here.
        // Translating each group once saves a key lookup for every record.
        into_.clear();
        for (std::size_t group = 0; group < later.groups_.size(); ++group) {
            into_.push_back(groups_.Find(later.groups_.key(group)));
        }
        const std::size_t width = aggregate_.definitions.size();
        for (std::size_t r = 0; r < later.recordGroups_.size(); ++r) {
            const std::size_t group = into_[later.recordGroups_[r]];
            for (std::size_t a = 0; a < width; ++a) {
                groups_.Add(group, a, later.recordValues_[r * width + a],
                            later.recordWeights_[r * width + a]);
            }
        }
        return;
    }
    for (std::size_t hole = 0; hole < later.holes_.size(); ++hole) {
        const std::size_t into = groups_.Find(later.groups_.key(hole));
        // Find has just given a new hole the next number, and push_back puts its samples at
        // exactly that index; a known hole has its samples joined to those already held.
        if (into == holes_.size()) {
            holes_.push_back(std::move(later.holes_[hole]));
            continue;
        }
        holes_[into].Merge(later.holes_[hole]);
    }
}

RowWriter AggregateCollector::Writer(std::string& out) const {
    return RowWriter(out, plan_.jsonLines ? RowWriter::Format::JsonLines : RowWriter::Format::Csv,
                     plan_.outputDelimiter, &keys_);
}

bool AggregateCollector::Write(std::string& out, unsigned threads, std::string* problem) const {
    if (aggregate_.mode == AggregatePlan::Mode::Composites) {
        return WriteComposites(out, threads, problem);
    }
    RowWriter writer = Writer(out);
    WriteGroups(writer);
    return true;
}

void AggregateCollector::WriteGroups(RowWriter& writer) const {
    // Without --group-by the whole table is one group, also when it has no record.
    if (aggregate_.keys.empty() && groups_.size() == 0) {
        // This method is const, so the one empty group is made in a temporary collector. It is
        // built as a total one to have accumulators, which yield 0 for the counts and missing for
        // the rest. The nested call finds one group and so does not recurse again.
        AggregateCollector none(aggregate_, plan_, true);
        none.groups_.Find(std::string());
        none.WriteGroups(writer);
        return;
    }
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        WriteKey(writer, groups_.key(group));
        for (std::size_t a = 0; a < aggregate_.definitions.size(); ++a) {
            WriteNumber(writer, groups_.Result(group, a));
        }
        writer.EndRecord();
    }
}

// The holes are independent: each is composited on whichever thread takes it, into a text of
// its own, and the texts are joined in the holes' order.
bool AggregateCollector::WriteComposites(std::string& out, unsigned threads,
                                         std::string* problem) const {
    // Sized before any thread starts, with one slot per hole that only the thread working on that
    // hole writes, so no lock is needed. failed holds char because vector<bool> packs its elements
    // into shared words, where writes to neighbours would race.
    std::vector<std::string> texts(holes_.size());
    std::vector<std::uint64_t> unusable(holes_.size(), 0);
    std::vector<char> failed(holes_.size(), 0);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // fetch_add gives every index to exactly one thread; a thread stops when its index reaches
        // the number of holes.
        for (std::size_t hole; (hole = next.fetch_add(1)) < holes_.size();) {
            failed[hole] = WriteHole(hole, texts[hole], &unusable[hole]) ? 0 : 1;
        }
    };
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread works too: 4 threads and 2 holes start one helper,
    // and 0 or 1 threads start none.
    for (std::size_t i = 1; i < std::min<std::size_t>(threads, holes_.size()); ++i) {
        helpers.emplace_back(work);
    }
    work();
    for (std::thread& helper : helpers) {
        // The results may be read only after every helper has been joined.
        helper.join();
    }
    unusable_ = 0;
    for (std::size_t hole = 0; hole < holes_.size(); ++hole) {
        // Checked in hole order after all the work is done, so the hole named does not depend on
        // which thread failed first. The return comes before anything is added to out.
        if (failed[hole] != 0) {
            *problem = "hole \"" + std::string(GroupKey::Fields(groups_.key(hole)).front()) +
                       "\" would need more than ten million composites of " +
                       plan_.valueText.Real(aggregate_.composite.length) +
                       ": is the length or a depth mistyped?";
            return false;
        }
        unusable_ += unusable[hole];
    }
    for (const std::string& text : texts) {
        out += text;
    }
    return true;
}

// Runs on several threads at once, so it may only read members and must write through its
// arguments alone.
bool AggregateCollector::WriteHole(std::size_t hole, std::string& out,
                                   std::uint64_t* unusable) const {
    HoleComposites composites;
    if (!ComputeHoleComposites(holes_[hole], aggregate_.composite, &composites)) {
        return false;
    }
    *unusable = composites.unusable;
    RowWriter writer = Writer(out);
    for (const Composite& composite : composites.composites) {
        // The cells have to follow the order of names_: key fields, from, to, covered length, then
        // one result per aggregate.
        WriteKey(writer, groups_.key(hole));
        WriteNumber(writer, composite.from);
        WriteNumber(writer, composite.to);
        WriteNumber(writer, composite.covered);
        for (const double result : composite.results) {
            WriteNumber(writer, result);
        }
        writer.EndRecord();
    }
    return true;
}

void AggregateCollector::WriteKey(RowWriter& writer, const std::string& key) const {
    // Splits the stored key back into the fields that Take appended, one cell for each.
    for (const std::string_view field : GroupKey::Fields(key)) {
        writer.WriteText(field);
    }
}

void AggregateCollector::WriteNumber(RowWriter& writer, double value) const {
    // A NaN means that there is no answer and must become a missing cell, not the text of a NaN.
    if (std::isnan(value)) {
        writer.WriteMissing();
        return;
    }
    writer.WriteNumber(plan_.valueText.Real(value), value);
}

}  // namespace lvrcalc
