// RecordEvaluator: one worker's share of a --csv run. It evaluates the plan's steps for every
// record of a batch with a host of its own (its variables and cleanup chain) over the plan's
// shared trees, and writes the kept records into the batch's result: the CSV text, the failures
// and the per-column counts of the fields read as missing. There is one loop: block by block of
// records, each step over the block in turn, by its compiled program where there is a program
// cache and the block's types allow one, and by the walker elsewhere, with the same result;
// blocks of one record where the order of the records matters. Create, use and destroy it on
// one thread; several evaluators may share one plan and one cache.
#pragma once

#include "aggregate/GroupTable.h"
#include "steps/ColumnBlock.h"
#include "steps/ProgramCache.h"
#include "steps/ReportCollector.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct LVRUTLExprValue;

namespace lvrcalc {

class CsvBatch;
class RowWriter;
class RecordHost;
struct JobPlan;

// How many fields of one kind an input column had, over some rows, and the first of them. Rows
// count from 1; 0 is none.
struct FieldCount {
    std::uint64_t count = 0;
    std::uint64_t firstRow = 0;
    std::uint64_t firstLine = 0;
    std::string firstText;

    void Add(std::string_view text, std::uint64_t row, std::uint64_t line);
    // Takes in the count of later rows.
    void Merge(const FieldCount& later);
};

// How the fields of one input column were read, over some rows.
struct ColumnTally {
    std::uint64_t numbers = 0;  // Number and NumericText fields
    FieldCount texts;           // Text fields in a column that holds numbers
    FieldCount below;           // BelowLimit fields
    FieldCount over;            // OverLimit fields
};

struct Failure {
    std::uint64_t row;
    std::uint64_t line;
    std::size_t expression;  // the step, an index into JobPlan::steps
    std::string reason;
};

// Takes the records that a batch keeps in place of their CSV text: an aggregate's partial
// result. Made for each batch on the thread that evaluates it; one thread at a time.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // Takes record of batch as host shows it after the steps.
    virtual void Take(const CsvBatch& batch, std::size_t record, RecordHost& host) = 0;
};
using SinkFactory = std::function<std::unique_ptr<RecordSink>()>;

struct BatchResult {
    std::uint64_t firstRow = 0;
    std::string output;
    std::vector<std::size_t> outputEnds;  // the end of each record's output (kept or not)
    std::vector<Failure> failures;        // in row order
    std::vector<ColumnTally> tallies;     // per counted column (JobPlan::countedColumns)
    std::unique_ptr<RecordSink> sink;     // with a sink, the kept records went there, not to output
    // A record that cannot be read (a wrong number of fields): the message, and the index of the
    // record, where the batch stops.
    std::string error;
    std::size_t errorRecord = 0;
};

class RecordEvaluator {
public:
    // programs may be null (the walker evaluates every step); otherwise EvaluatesInAnyOrder(plan)
    // must hold. With makeSink, each batch's kept records go to a sink of its own.
    RecordEvaluator(const JobPlan& plan, std::unique_ptr<RecordHost> host, ProgramCache* programs,
                    SinkFactory makeSink = {});
    ~RecordEvaluator();
    RecordEvaluator(const RecordEvaluator&) = delete;
    RecordEvaluator& operator=(const RecordEvaluator&) = delete;

    // Evaluates batch, whose first record is row firstRow, into result (replaced).
    void Process(const CsvBatch& batch, std::uint64_t firstRow, BatchResult& result);

private:
    struct Program {
        ProgramCache::Compiled compiled;
        std::unique_ptr<LVRUTLExprProgramState> state;
    };

    // Whether a record whose number of fields is not the header's may be read (fewer, with
    // --allow-ragged); otherwise the result's error says why not.
    bool FieldsFit(const CsvBatch& batch, std::size_t record, BatchResult& result) const;
    bool StoreFields(const CsvBatch& batch, std::size_t record, BatchResult& result);
    // Stores the fields of the block's records from start on, up to count or the first that
    // does not fit; returns how many were stored.
    std::size_t StoreBlock(const CsvBatch& batch, std::size_t start, std::size_t count,
                           BatchResult& result);
    // nr for the first count records of the block, whose first is row firstRow.
    void StoreRecordNumbers(std::uint64_t firstRow, std::size_t count);
    void SetPreviousGroup(const CsvBatch& batch, std::size_t record);
    void EvaluateBlock(const CsvBatch& batch, std::size_t start, std::size_t count,
                       BatchResult& result);
    void ComputeColumn(const CsvBatch& batch, std::size_t start, std::size_t count,
                       std::size_t expression, BatchResult& result);
    void Filter(const CsvBatch& batch, std::size_t start, std::size_t count, std::size_t where,
                BatchResult& result);
    // Runs expression's program over the block into out; false when no program fits the
    // block's types, with nothing run. *type is the program's result type; redo_ tells the
    // records that the walker must evaluate again: those that failed, those that read a
    // missing value, and those whose value is a NaN.
    bool RunProgram(std::size_t expression, std::size_t count, double* out, LVRUTL_EXPR_TYPE* type);
    // Evaluates a step by the walker into value; true when value holds a value, false when it
    // is missing or the evaluation failed (noted in result).
    bool Evaluate(std::size_t expression, LVRUTLExprValue* value, std::uint64_t row,
                  std::uint64_t line, BatchResult& result);
    // The block path's evaluation of record start + r by the walker, the host seeked to r.
    bool EvaluateRecord(const CsvBatch& batch, std::size_t start, std::size_t r,
                        std::size_t expression, LVRUTLExprValue* value, BatchResult& result);
    void Write(const CsvBatch& batch, std::size_t record, RowWriter& writer);
    // An input field of a JSON line: the value it is typed as.
    void WriteTyped(std::string_view text, std::size_t column, RowWriter& writer);
    void WriteValue(LVRUTLExprValue* value, RowWriter& writer);
    std::string Reason(std::size_t expression) const;

    const JobPlan& plan_;
    std::unique_ptr<RecordHost> host_;
    SinkFactory makeSink_;
    ReportCollector reports_;
    LVRUTLExprValue* verdict_;
    LVRUTLExprValue* scratch_;  // the value of a field that is only counted, or of a --set
    std::string text_;          // a computed value's text, kept for its capacity
    GroupKey group_;            // prev(): the key of the record's group
    std::uint64_t firstRow_ = 0;

    // The block path's own: the cache, the block, this evaluator's states of the programs it
    // met (by expression and types), and per record of the block its flags and a --where's value.
    // Declared after the host, so that they go before it.
    ProgramCache* programs_;
    std::size_t blockRecords_;
    std::unique_ptr<ColumnBlock> block_;
    ProgramContext context_;
    std::map<std::pair<std::size_t, std::vector<LVRUTL_EXPR_TYPE>>, Program> states_;
    std::vector<LVRUTL_EXPR_TYPE> types_;
    bool redo_[ColumnBlock::kRecords] = {};
    bool kept_[ColumnBlock::kRecords] = {};
    double verdicts_[ColumnBlock::kRecords] = {};
    double replaced_[ColumnBlock::kRecords] = {};  // a --set's results
};

}  // namespace lvrcalc
