// RecordEvaluator: one worker's share of a --csv run. It evaluates the plan's expressions for
// every record of a batch with a host of its own (its variables and cleanup chain) over the
// plan's shared trees, and writes the kept records into the batch's result: the CSV text, the
// failures and the per-column counts of text that is not a number. Create, use and destroy it on
// one thread; several evaluators may share one plan.
#pragma once

#include "ReportCollector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct LVRUTLExprValue;

namespace lvrcalc {

class CsvBatch;
class CsvWriter;
class RecordHost;
struct JobPlan;

// How the fields of one input column were read, over some rows. Rows count from 1; 0 is none.
struct ColumnTally {
    std::uint64_t numbers = 0;  // Number and NumericText fields
    std::uint64_t texts = 0;    // Text fields
    std::uint64_t firstNumberRow = 0;
    std::uint64_t firstTextRow = 0;
    std::uint64_t firstTextLine = 0;
    std::string firstText;
};

struct Failure {
    std::uint64_t row;
    std::uint64_t line;
    std::size_t expression;  // an index for JobPlan::Expression
    std::string reason;
};

struct BatchResult {
    std::uint64_t firstRow = 0;
    std::string output;
    std::vector<std::size_t> outputEnds;  // the end of each record's output (kept or not)
    std::vector<Failure> failures;        // in row order
    std::vector<ColumnTally> tallies;     // per input column
    std::uint64_t written = 0;
    // A record that cannot be read (a wrong number of fields): the message, and the index of the
    // record, where the batch stops.
    std::string error;
    std::size_t errorRecord = 0;
};

class RecordEvaluator {
public:
    RecordEvaluator(const JobPlan& plan, std::unique_ptr<RecordHost> host);
    ~RecordEvaluator();
    RecordEvaluator(const RecordEvaluator&) = delete;
    RecordEvaluator& operator=(const RecordEvaluator&) = delete;

    // Evaluates batch, whose first record is row firstRow, into result (replaced).
    void Process(const CsvBatch& batch, std::uint64_t firstRow, BatchResult& result);

private:
    bool StoreFields(const CsvBatch& batch, std::size_t record, std::uint64_t row,
                     BatchResult& result);
    bool Evaluate(std::size_t expression, LVRUTLExprValue* value, std::uint64_t row,
                  std::uint64_t line, BatchResult& result);
    bool Accepts(std::uint64_t row, std::uint64_t line, BatchResult& result);
    void Write(const CsvBatch& batch, std::size_t record, CsvWriter& writer);
    std::string Reason(std::size_t expression) const;

    const JobPlan& plan_;
    std::unique_ptr<RecordHost> host_;
    ReportCollector reports_;
    LVRUTLExprValue* verdict_;
    std::string text_;  // a computed value's text, kept for its capacity
};

}  // namespace lvrcalc
