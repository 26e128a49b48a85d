// AggregateCollector: the records that the steps keep, aggregated: per group an accumulator for
// each --agg, or per hole its samples for the composites. A worker fills one collector per batch
// (Take, after the steps) with each record's group and values; the job takes them in, batch
// after batch in input order (Merge), into its own collector, whose accumulators take every
// record's values one at a time, as one thread reading the whole input would; then it writes the
// rows (Write). So the output depends neither on the threads nor on where the input was cut into
// batches (which, through a pipe, depends on how the bytes arrive). One thread at a time.
#pragma once

#include "aggregate/AggregatePlan.h"
#include "aggregate/Composites.h"
#include "aggregate/GroupTable.h"
#include "steps/RecordEvaluator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lvrcalc {

class RowWriter;

class AggregateCollector : public RecordSink {
public:
    // The job's collector (total) or a batch's.
    AggregateCollector(const AggregatePlan& aggregate, const JobPlan& plan, bool total);

    void Take(const CsvBatch& batch, std::size_t record, RecordHost& host) override;
    // Takes in later, a collector of the records that follow these; later's holes may be
    // moved from.
    void Merge(AggregateCollector& later);

    // Appends the output's rows to out (the header is the caller's), the composites of the
    // holes computed on up to threads threads. False with problem set when a hole cannot be
    // composited; nothing is appended then.
    bool Write(std::string& out, unsigned threads, std::string* problem) const;
    // The samples that took no part in a composite (from or to missing, from not above to);
    // known after Write.
    std::uint64_t unusableSamples() const { return unusable_; }

private:
    RowWriter Writer(std::string& out) const;
    void WriteGroups(RowWriter& writer) const;
    bool WriteComposites(std::string& out, unsigned threads, std::string* problem) const;
    // The rows of one hole's composites into out; false when it cannot be composited.
    bool WriteHole(std::size_t hole, std::string& out, std::uint64_t* unusable) const;
    void WriteKey(RowWriter& writer, const std::string& key) const;
    void WriteNumber(RowWriter& writer, double value) const;

    const AggregatePlan& aggregate_;
    const JobPlan& plan_;
    // The groups (with accumulators in the job's collector, none in a batch's), or with
    // composites the holes.
    GroupTable groups_;
    // A batch's: per record its group, and its values and weights, one of each per --agg.
    std::vector<std::uint32_t> recordGroups_;
    std::vector<double> recordValues_;
    std::vector<double> recordWeights_;
    std::vector<std::size_t> into_;  // Merge: per group of the batch, the job's group
    std::vector<HoleSamples> holes_;
    GroupKey key_;
    std::string text_;
    std::vector<double> values_;
    std::vector<double> weights_;
    std::vector<std::string> names_;      // the output's columns
    std::vector<std::string_view> keys_;  // names_, as the writer takes them
    mutable std::uint64_t unusable_ = 0;
};

}  // namespace lvrcalc
