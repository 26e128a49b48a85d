/*
 * Folds batch results into running totals, and at the end turns those into messages and an exit
 * status. Add has to see the batches in input order, because the first failures and the count of
 * failed rows depend on it. Its return value tells the caller how many of the batch's records
 * count, and stop() whether to go on, as Add itself does not look at an earlier stop. Finish only
 * reads what Add gathered.
 */
#include "output/RunTotals.h"

#include "ExitStatus.h"
#include "steps/JobPlan.h"

#include <algorithm>
#include <ostream>

namespace lvrcalc {
namespace {

void Merge(const ColumnTally& from, ColumnTally& into) {
    into.numbers += from.numbers;
    into.texts.Merge(from.texts);
    into.below.Merge(from.below);
    into.over.Merge(from.over);
}

const char* LimitReadingText(LimitReading reading) {
    switch (reading) {
        case LimitReading::Missing:
            return "missing";
        case LimitReading::Half:
            return "half the limit";
        case LimitReading::Zero:
            return "0";
        case LimitReading::Value:
            // Leaves the switch for the return below, which also serves a value that is no
            // enumerator.
            break;
    }
    return "the limit";
}

// How many of the first count records of result were kept: those that wrote some output.
std::uint64_t KeptRecords(const BatchResult& result, std::size_t count) {
    // outputEnds holds where the output of each record ends, so a record that wrote nothing ends
    // where the one before it did: ends of 10, 10 and 25 give two kept records.
    std::uint64_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t begin = i == 0 ? 0 : result.outputEnds[i - 1];
        if (result.outputEnds[i] != begin) {
            ++kept;
        }
    }
    return kept;
}

std::string Rows(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

}  // namespace

// The plan is kept by reference and must outlive this object. The vectors are sized from it once,
// so its steps and counted columns must not change afterwards.
RunTotals::RunTotals(const JobPlan& plan, bool strict)
    : plan_(plan),
      strict_(strict),
      failures_(plan.steps.size(), 0),
      firstFailure_(plan.steps.size()),
      tallies_(plan.countedColumns.size()) {}

std::size_t RunTotals::Add(const BatchResult& result) {
    std::size_t count = result.outputEnds.size();
    // The records before the unreadable one still count. errorRecord must not exceed the number of
    // outputEnds, which KeptRecords indexes up to count.
    if (!result.error.empty()) {
        stop_ = {kExitInputOutput, result.error};
        count = result.errorRecord;
    }
    // From here on the end can only move to an earlier row, and whatever moves it also replaces
    // stop_, so the earliest cause is the one reported. With firstRow 101 and 50 records it starts
    // at 151.
    std::uint64_t end = result.firstRow + count;  // the first row that does not count
    for (std::size_t k = 0; k < tallies_.size(); ++k) {
        Merge(result.tallies[k], tallies_[k]);
        const FieldCount& texts = tallies_[k].texts;
        // Only a column marked in referenced can stop a strict run. The comparison with end makes
        // the earliest text win whatever the column order: texts first seen on rows 120 and 110 in
        // two columns leave end at 110.
        if (strict_ && plan_.referenced[plan_.countedColumns[k]] && texts.count > 0 &&
            texts.firstRow < end) {
            end = texts.firstRow;
            stop_ = {kExitRecordsFailed, "stopped at text in a column of numbers: " +
                                             Note(k, texts, "fields not numbers")};
        }
    }
    // Relies on the failures being sorted by row: the first one at or past the end rules out the
    // rest. A failure on the very row where a text stopped the run is therefore not looked at, and
    // the message about the text stays.
    for (const Failure& failure : result.failures) {
        if (failure.row >= end) {
            break;
        }
        if (strict_) {
            end = failure.row;
            stop_ = {kExitRecordsFailed, "stopped at the first failure: " + Describe(failure)};
            break;
        }
        // Several steps can fail on one row, which counts once here. The initial 0 of
        // lastFailedRow_ means none yet, so rows must not be numbered from 0.
        if (failure.row != lastFailedRow_) {
            ++rowsFailed_;
            lastFailedRow_ = failure.row;
        }
        // The count before the increment is 0 just for the step's first failure, the one to keep.
        if (failures_[failure.expression]++ == 0) {
            firstFailure_[failure.expression] = failure;
        }
        if (!first_) {
            first_ = failure;
        }
    }
    // The row at end is itself left out: with firstRow 101 and a strict stop at row 104, three
    // records count.
    count = static_cast<std::size_t>(end - result.firstRow);
    rowsRead_ += count;
    rowsWritten_ += KeptRecords(result, count);
    return count;
}

std::string RunTotals::Note(std::size_t counted, const FieldCount& fields, const char* what) const {
    const ColumnTally& tally = tallies_[counted];
    // The total is the sum of the four tallies over the run so far: 6 numbers, 2 texts and 1 field
    // below the limit make "2 of 9" for the texts.
    const std::uint64_t read =
        tally.numbers + tally.texts.count + tally.below.count + tally.over.count;
    return "column " + std::string(plan_.columns[plan_.countedColumns[counted]]) + ": " +
           std::to_string(fields.count) + " of " + std::to_string(read) + " " + what +
           ", the first \"" + fields.firstText + "\" on row " + std::to_string(fields.firstRow) +
           " (line " + std::to_string(fields.firstLine) + ")";
}

void RunTotals::WriteNotes(std::ostream& err, std::size_t counted) const {
    const ColumnTally& tally = tallies_[counted];
    const FieldTyping& typing = plan_.typing;
    if (tally.texts.count > 0) {
        err << "lvrcalc: " << Note(counted, tally.texts, "fields not numbers")
            << (typing.missingAsZero
                    ? "; the language reads them as numbers where it needs one (--null TEXT "
                      "reads a text as null, --strict fails)\n"
                    : "; read as missing (--strict stops at the first)\n");
    }
    if (tally.below.count > 0) {
        err << "lvrcalc: " << Note(counted, tally.below, "fields below the detection limit")
            << "; read as " << LimitReadingText(typing.belowLimit) << " (--bdl)\n";
    }
    if (tally.over.count > 0) {
        err << "lvrcalc: " << Note(counted, tally.over, "fields over the range") << "; read as "
            << LimitReadingText(typing.overLimit) << " (--odl)\n";
    }
}

std::string RunTotals::Describe(const Failure& failure) const {
    return "row " + std::to_string(failure.row) + " (line " + std::to_string(failure.line) + "), " +
           plan_.steps[failure.expression].label + ": " + failure.reason;
}

int RunTotals::Finish(std::ostream& err, bool summary) const {
    for (std::size_t k = 0; k < tallies_.size(); ++k) {
        // Without the summary, columns that are counted but not referenced get no notes.
        if (summary || plan_.referenced[plan_.countedColumns[k]]) {
            WriteNotes(err, k);
        }
    }
    if (summary) {
        err << "lvrcalc: " << rowsRead_ << " rows read, " << rowsWritten_ << " written, "
            << rowsFailed_ << " failed\n";
    }
    // Neither a strict stop nor an input error sets first_, so the status of such a stop has to be
    // taken from stop().
    if (!first_) {
        return kExitOk;
    }
    for (std::size_t i = 0; i < failures_.size(); ++i) {
        if (failures_[i] > 0) {
            // Has a value whenever the step's count is above 0, since Add sets both together.
            const Failure& failure = *firstFailure_[i];
            err << "lvrcalc: " << plan_.steps[i].label << ": failed on " << Rows(failures_[i])
                << ", the first row " << failure.row << " (line " << failure.line
                << "): " << failure.reason << "\n";
        }
    }
    // This can be less than the sum of the lines above: a row on which two steps failed is in both
    // of their counts but is one row here.
    err << "lvrcalc: " << Rows(rowsFailed_)
        << " failed to evaluate (fields left empty); the first: " << Describe(*first_) << "\n";
    return kExitRecordsFailed;
}

}  // namespace lvrcalc
