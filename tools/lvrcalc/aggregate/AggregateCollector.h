// AggregateCollector: the records that a batch keeps, aggregated: per group an accumulator for
// each --agg, or per hole its samples for the composites. A worker fills one collector per batch
// (Take, after the steps); the job merges them in input order (Merge) and writes the rows at the
// end (Write), so that the output is the same whatever the number of threads. One thread at a
// time.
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
    AggregateCollector(const AggregatePlan& aggregate, const JobPlan& plan);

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
    GroupTable groups_;  // the groups, or with composites the holes (with no aggregate)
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
