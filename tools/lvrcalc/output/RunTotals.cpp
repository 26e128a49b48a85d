#include "output/RunTotals.h"

#include "ExitStatus.h"
#include "steps/JobPlan.h"

#include <algorithm>
#include <ostream>

namespace lvrcalc {
namespace {

void Merge(const ColumnTally& from, ColumnTally& into) {
    if (into.numbers == 0) {
        into.firstNumberRow = from.firstNumberRow;
    }
    if (into.texts == 0 && from.texts > 0) {
        into.firstTextRow = from.firstTextRow;
        into.firstTextLine = from.firstTextLine;
        into.firstText = from.firstText;
    }
    into.numbers += from.numbers;
    into.texts += from.texts;
}

// How many of the first count records of result were kept: those that wrote some output.
std::uint64_t KeptRecords(const BatchResult& result, std::size_t count) {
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

RunTotals::RunTotals(const JobPlan& plan, bool strict)
    : plan_(plan),
      strict_(strict),
      failures_(plan.ExpressionCount(), 0),
      firstFailure_(plan.ExpressionCount()),
      tallies_(plan.columns.size()) {}

std::size_t RunTotals::Add(const BatchResult& result) {
    std::size_t count = result.outputEnds.size();
    if (!result.error.empty()) {
        stop_ = {kExitInputOutput, result.error};
        count = result.errorRecord;
    }
    std::uint64_t end = result.firstRow + count;  // the first row that does not count
    for (std::size_t column = 0; column < tallies_.size(); ++column) {
        Merge(result.tallies[column], tallies_[column]);
        const std::uint64_t mixed = strict_ ? MixedRow(column) : 0;
        if (mixed != 0 && mixed < end) {
            end = mixed;
            stop_ = {kExitRecordsFailed,
                     "stopped at text in a column of numbers: " + TextNote(column)};
        }
    }
    for (const Failure& failure : result.failures) {
        if (failure.row >= end) {
            break;
        }
        if (strict_) {
            end = failure.row;
            stop_ = {kExitRecordsFailed, "stopped at the first failure: " + Describe(failure)};
            break;
        }
        if (failure.row != lastFailedRow_) {
            ++rowsFailed_;
            lastFailedRow_ = failure.row;
        }
        if (failures_[failure.expression]++ == 0) {
            firstFailure_[failure.expression] = failure;
        }
        if (!first_) {
            first_ = failure;
        }
    }
    count = static_cast<std::size_t>(end - result.firstRow);
    rowsRead_ += count;
    rowsWritten_ += KeptRecords(result, count);
    return count;
}

std::uint64_t RunTotals::MixedRow(std::size_t column) const {
    const ColumnTally& tally = tallies_[column];
    if (!plan_.referenced[column] || tally.numbers == 0 || tally.texts == 0) {
        return 0;
    }
    return std::max(tally.firstNumberRow, tally.firstTextRow);
}

std::string RunTotals::TextNote(std::size_t column) const {
    const ColumnTally& tally = tallies_[column];
    return "column " + plan_.columns[column] + ": " + std::to_string(tally.texts) + " of " +
           std::to_string(tally.texts + tally.numbers) + " fields not numbers, the first \"" +
           tally.firstText + "\" on row " + std::to_string(tally.firstTextRow) + " (line " +
           std::to_string(tally.firstTextLine) + ")";
}

std::string RunTotals::Describe(const Failure& failure) const {
    return "row " + std::to_string(failure.row) + " (line " + std::to_string(failure.line) + "), " +
           plan_.Expression(failure.expression).label + ": " + failure.reason;
}

int RunTotals::Finish(std::ostream& err, bool summary) const {
    for (std::size_t column = 0; column < tallies_.size(); ++column) {
        const ColumnTally& tally = tallies_[column];
        if (tally.numbers > 0 && tally.texts > 0 && (summary || plan_.referenced[column])) {
            err << "lvrcalc: " << TextNote(column)
                << "; the language reads them as numbers where it needs one (--null TEXT reads a "
                   "text as null, --strict fails)\n";
        }
    }
    if (summary) {
        err << "lvrcalc: " << rowsRead_ << " rows read, " << rowsWritten_ << " written, "
            << rowsFailed_ << " failed\n";
    }
    if (!first_) {
        return kExitOk;
    }
    for (std::size_t i = 0; i < failures_.size(); ++i) {
        if (failures_[i] > 0) {
            const Failure& failure = *firstFailure_[i];
            err << "lvrcalc: " << plan_.Expression(i).label << ": failed on " << Rows(failures_[i])
                << ", the first row " << failure.row << " (line " << failure.line
                << "): " << failure.reason << "\n";
        }
    }
    err << "lvrcalc: " << Rows(rowsFailed_)
        << " failed to evaluate (fields left empty); the first: " << Describe(*first_) << "\n";
    return kExitRecordsFailed;
}

}  // namespace lvrcalc
