// RunTotals: what a --csv run has done so far, gathered from the batches' results in input
// order: rows read, written and failed, failures per step with the first of each, and per input
// column the text that is not a number and the detection limits. It decides where --strict and an
// unreadable record stop the run, and writes the closing messages. One thread.
#pragma once

#include "steps/RecordEvaluator.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace lvrcalc {

struct JobPlan;

class RunTotals {
public:
    RunTotals(const JobPlan& plan, bool strict);

    // Takes in the next batch's result and returns how many of its records count (all, unless
    // the run stops within the batch).
    std::size_t Add(const BatchResult& result);
    // Why the run stopped early, with its exit status; nothing while it goes on.
    const std::optional<std::pair<int, std::string>>& stop() const { return stop_; }

    // The closing messages on err (the summary line with summary), and the exit status.
    int Finish(std::ostream& err, bool summary) const;

private:
    // "column NAME: 2 of 9 WHAT, the first "n/a" on row 3 (line 4)", of a counted column.
    std::string Note(std::size_t counted, const FieldCount& fields, const char* what) const;
    // The notes on how a counted column's text and limits were read, one line each.
    void WriteNotes(std::ostream& err, std::size_t counted) const;
    std::string Describe(const Failure& failure) const;

    const JobPlan& plan_;
    bool strict_;
    std::uint64_t rowsRead_ = 0;
    std::uint64_t rowsWritten_ = 0;
    std::uint64_t rowsFailed_ = 0;
    std::uint64_t lastFailedRow_ = 0;
    std::vector<std::uint64_t> failures_;               // per expression
    std::vector<std::optional<Failure>> firstFailure_;  // per expression
    std::optional<Failure> first_;
    std::vector<ColumnTally> tallies_;  // per counted column
    std::optional<std::pair<int, std::string>> stop_;
};

}  // namespace lvrcalc
