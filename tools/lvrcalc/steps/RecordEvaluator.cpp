/*
 * Carries a batch through blocks of records: fields are typed into the host's variables and
 * tallied, the steps compute columns or clear the kept flags, and what is still kept goes to the
 * sink or the row writer. RunProgram tries a compiled program first and marks in redo_ the records
 * it cannot settle; the walker then evaluates those, or the whole block if no program ran. Walker
 * calls depend on the host being seeked to the right record, and programs depend on columns having
 * been sealed after they were stored. The block's buffers are reused, so nothing in them outlasts
 * the block.
 */
#include "steps/RecordEvaluator.h"

#include "input/CsvReader.h"
#include "output/RowWriter.h"
#include "steps/JobPlan.h"
#include "steps/RecordHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

void Tally(FieldKind kind, bool numbersColumn, std::string_view text, std::uint64_t row,
           std::uint64_t line, ColumnTally& tally) {
    switch (kind) {
        case FieldKind::Missing:
            return;
        case FieldKind::Number:
        case FieldKind::NumericText:
            ++tally.numbers;
            return;
        case FieldKind::Text:
            // Text is worth counting only where numbers are expected; in other columns it leaves
            // no trace in the tally.
            if (numbersColumn) {
                tally.texts.Add(text, row, line);
            }
            return;
        case FieldKind::BelowLimit:
            tally.below.Add(text, row, line);
            return;
        case FieldKind::OverLimit:
            tally.over.Add(text, row, line);
            return;
    }
}

}  // namespace

void FieldCount::Add(std::string_view text, std::uint64_t row, std::uint64_t line) {
    // The test sees the count before the increment, so only the first field leaves its row, line
    // and text.
    if (count++ == 0) {
        firstRow = row;
        firstLine = line;
        firstText = text;
    }
}

// The order of the merges matters, as the first field already known is kept. An empty count that
// takes in 3 fields from row 12 on, then 2 from row 40 on, ends with 5 and row 12.
void FieldCount::Merge(const FieldCount& later) {
    if (count == 0 && later.count > 0) {
        firstRow = later.firstRow;
        firstLine = later.firstLine;
        firstText = later.firstText;
    }
    count += later.count;
}

RecordEvaluator::RecordEvaluator(const JobPlan& plan, std::unique_ptr<RecordHost> host,
                                 ProgramCache* programs, SinkFactory makeSink)
    : plan_(plan),
      host_(std::move(host)),
      makeSink_(std::move(makeSink)),
      verdict_(LVR::ExprValueNew(host_->chain())),
      scratch_(LVR::ExprValueNew(host_->chain())),
      programs_(programs),
      // Blocks of one record keep the walker's order where it matters.
      blockRecords_(EvaluatesInAnyOrder(plan) ? ColumnBlock::kRecords : 1) {
    // The positions that hold values of their own for each record of a block: typed inputs,
    // computed columns and, if it is read, the record number. Each is listed once.
    std::vector<std::size_t> stored;
    for (const std::size_t i : plan_.typedColumns) {
        stored.push_back(plan_.firstColumn + i);
    }
    for (const PlannedStep& step : plan_.steps) {
        // A --set writes a position that is stored already.
        if (!step.filters() &&
            std::find(stored.begin(), stored.end(), step.position) == stored.end()) {
            stored.push_back(step.position);
        }
    }
    if (plan_.readsRecordNumber) {
        stored.push_back(plan_.recordNumber);
    }
    const std::vector<std::size_t> none;
    block_ = std::make_unique<ColumnBlock>(
        *host_, programs_ == nullptr ? none : programs_->Columns(), stored, blockRecords_);
    // Program states are given the address of context_, and through this host the hooks reach the
    // current record's variables.
    context_.host = host_.get();
}

RecordEvaluator::~RecordEvaluator() {
    // Both values were made with the host's chain, so they are deleted here in the body, while
    // host_ still exists.
    LVR::ExprValueDelete(verdict_, host_->chain());
    LVR::ExprValueDelete(scratch_, host_->chain());
}

// Block by block: the records are stored, each step runs over the block in turn, then the kept
// records are written. The failures of a record stay in the order of its steps.
void RecordEvaluator::Process(const CsvBatch& batch, std::uint64_t firstRow, BatchResult& result) {
    result = BatchResult{};
    result.firstRow = firstRow;
    result.tallies.resize(plan_.countedColumns.size());
    firstRow_ = firstRow;
    if (makeSink_) {
        result.sink = makeSink_();
    }
    RowWriter writer(result.output,
                     plan_.jsonLines ? RowWriter::Format::JsonLines : RowWriter::Format::Csv,
                     plan_.outputDelimiter, &plan_.outputNames);
    for (std::size_t start = 0; start < batch.size(); start += blockRecords_) {
        // With blocks of 4, ten records give blocks that start at 0, 4 and 8, the last with 2
        // records.
        const std::size_t count = std::min(blockRecords_, batch.size() - start);
        const std::size_t stored = StoreBlock(batch, start, count, result);
        EvaluateBlock(batch, start, stored, result);
        for (std::size_t r = 0; r < stored; ++r) {
            if (kept_[r]) {
                host_->SeekRecord(r);
                if (result.sink) {
                    result.sink->Take(batch, start + r, *host_);
                } else {
                    Write(batch, start + r, writer);
                }
            }
            // A dropped record gets an end too, which keeps the index equal to the record's place
            // in the batch. Ends of 10, 10 and 25 mean that the second record wrote nothing.
            result.outputEnds.push_back(result.output.size());
        }
        // The records before the unreadable one have been evaluated and written by now. In a block
        // that starts at 8 with 3 records stored, errorRecord is 11.
        if (stored < count) {
            result.errorRecord = start + stored;
            return;
        }
    }
}

bool RecordEvaluator::FieldsFit(const CsvBatch& batch, std::size_t record,
                                BatchResult& result) const {
    const std::size_t fields = batch.FieldCount(record);
    const std::size_t columns = plan_.columns.size();
    // Against a header of 5 columns, 4 fields pass only with allowRagged, and 6 never do.
    if (fields <= columns && (fields == columns || plan_.allowRagged)) {
        return true;
    }
    result.error = "row " + std::to_string(firstRow_ + record) + " (line " +
                   std::to_string(batch.Line(record)) + ") has " + std::to_string(fields) +
                   " fields, the header " + std::to_string(columns);
    if (fields < columns) {
        result.error += " (--allow-ragged reads the fields a row lacks as missing)";
    }
    return false;
}

bool RecordEvaluator::StoreFields(const CsvBatch& batch, std::size_t record, BatchResult& result) {
    const std::size_t fields = batch.FieldCount(record);
    if (fields != plan_.columns.size() && !FieldsFit(batch, record, result)) {
        return false;
    }
    // This iterator moves along with the counted columns, so typedColumns must be a subsequence of
    // countedColumns in the same order. With {0, 2, 3} counted and {0, 3} typed, it waits at 3
    // while column 2 is read into scratch_ just for its tally.
    auto typed = plan_.typedColumns.begin();
    for (std::size_t k = 0; k < plan_.countedColumns.size(); ++k) {
        const std::size_t i = plan_.countedColumns[k];
        const bool stored = typed != plan_.typedColumns.end() && *typed == i;
        typed += stored ? 1 : 0;
        // A field that a short row lacks is read as empty text, so it is typed and tallied like an
        // empty field.
        const std::string_view text = i < fields ? batch.Field(record, i) : std::string_view();
        const bool numbers = plan_.numberColumns[i];
        LVRUTLExprValue* value = stored ? host_->current(plan_.firstColumn + i) : scratch_;
        const FieldKind kind = StoreFieldValue(text, plan_.typing, numbers, value);
        Tally(kind, numbers, text, firstRow_ + record, batch.Line(record), result.tallies[k]);
    }
    return true;
}

std::size_t RecordEvaluator::StoreBlock(const CsvBatch& batch, std::size_t start, std::size_t count,
                                        BatchResult& result) {
    std::size_t stored = 0;
    for (; stored < count; ++stored) {
        host_->SeekRecord(stored);
        if (!StoreFields(batch, start + stored, result)) {
            break;
        }
    }
    // Sealed only after the last record is stored, and before the steps run, since RunProgram
    // relies on the block's types and missing flags. The count leaves out a record that did not
    // fit.
    for (const std::size_t i : plan_.typedColumns) {
        block_->Seal(plan_.firstColumn + i, stored);
    }
    if (plan_.readsRecordNumber) {
        StoreRecordNumbers(firstRow_ + start, stored);
    }
    // With nothing stored, the first record was refused, and its fields must not form a group.
    if (plan_.readsPrevious && stored > 0) {
        SetPreviousGroup(batch, start);
    }
    return stored;
}

void RecordEvaluator::StoreRecordNumbers(std::uint64_t firstRow, std::size_t count) {
    for (std::size_t r = 0; r < count; ++r) {
        host_->SeekRecord(r);
        const std::uint64_t row = firstRow + r;
        LVRUTLExprValue* value = host_->current(plan_.recordNumber);
        // A row number past the int range becomes a real rather than wrapping: with a 32-bit int,
        // 2147483647 is still an int and 2147483648 is a real.
        if (row <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            LVR::ExprValueSetInt(value, static_cast<int>(row));
        } else {
            LVR::ExprValueSetReal(value, static_cast<double>(row));
        }
    }
    block_->Seal(plan_.recordNumber, count);
}

// prev() evaluates a block of one record: its group is that record's.
void RecordEvaluator::SetPreviousGroup(const CsvBatch& batch, std::size_t record) {
    group_.Clear();
    for (const std::size_t column : plan_.previousGroup) {
        // A column that the row lacks still adds an empty part, so the later parts keep their
        // places in the key.
        group_.Append(column < batch.FieldCount(record) ? batch.Field(record, column)
                                                        : std::string_view());
    }
    host_->SetGroup(group_.text());
}

void RecordEvaluator::EvaluateBlock(const CsvBatch& batch, std::size_t start, std::size_t count,
                                    BatchResult& result) {
    // Only the failures of this block are sorted below; those of earlier blocks have smaller rows
    // and are in place already.
    const std::size_t firstFailure = result.failures.size();
    std::fill(kept_, kept_ + count, true);
    for (std::size_t i = 0; i < plan_.steps.size(); ++i) {
        // prev() is the record before in the input: a record that an earlier step dropped
        // still hands its values on (a block holds one record then).
        const bool reached = count == 0 || kept_[0];
        if (plan_.steps[i].filters()) {
            Filter(batch, start, count, i, result);
        } else {
            ComputeColumn(batch, start, count, i, result);
        }
        if (plan_.readsPrevious && !reached) {
            host_->SeekRecord(0);
            host_->CatchUpPrevious(plan_.steps[i].expression.tree());
        }
    }
    // Failures arrive step by step. If the first step fails on rows 3 and 7 and the second on row
    // 3, the list 3, 7, 3 becomes 3, 3, 7, and the stable sort keeps the first step's failure
    // ahead of the second's for row 3.
    std::stable_sort(result.failures.begin() + static_cast<std::ptrdiff_t>(firstFailure),
                     result.failures.end(),
                     [](const Failure& a, const Failure& b) { return a.row < b.row; });
}

// A --set writes the column that its expression may read: its results go through a scratch
// column, so that every record reads the value it had before the step.
void RecordEvaluator::ComputeColumn(const CsvBatch& batch, std::size_t start, std::size_t count,
                                    std::size_t expression, BatchResult& result) {
    const std::size_t position = plan_.steps[expression].position;
    const bool replaces = plan_.steps[expression].kind == StepOption::Kind::Set;
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    double* numbers = block_->numbers(position);
    const bool ran = RunProgram(expression, count, replaces ? replaced_ : numbers, &type);
    if (ran) {
        if (replaces) {
            std::copy(replaced_, replaced_ + count, numbers);
        }
        block_->TakeNumbers(position, count, type, redo_);
    }
    // Sealing is needed again only if single values were written below; a block that the program
    // settled in full was already taken over by TakeNumbers.
    bool walked = !ran;
    for (std::size_t r = 0; r < count; ++r) {
        // A record dropped before this step is never read or written again; missing, it leaves
        // the block's type to the others.
        if (!kept_[r]) {
            SetMissing(block_->value(position, r));
            walked = true;
        } else if (!ran || redo_[r]) {
            LVRUTLExprValue* value = block_->value(position, r);
            EvaluateRecord(batch, start, r, expression, replaces ? scratch_ : value, result);
            // Copied after a failed evaluation too, so the column does not keep its old value: it
            // takes on whatever Evaluate left in scratch_, such as missing.
            if (replaces) {
                LVR::ExprValueSetValue(value, scratch_);
            }
            walked = true;
        }
    }
    if (walked) {
        block_->Seal(position, count);
    }
}

// A record stays while every --where so far holds; one that fails to evaluate leaves it out.
void RecordEvaluator::Filter(const CsvBatch& batch, std::size_t start, std::size_t count,
                             std::size_t where, BatchResult& result) {
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    const bool ran = RunProgram(where, count, verdicts_, &type);
    for (std::size_t r = 0; r < count; ++r) {
        if (!kept_[r]) {
            continue;
        }
        if (ran && !redo_[r]) {
            // The program's number is turned into a value of its result type first, so that truth
            // is decided by the same ExprValueBool as for the walker.
            ColumnBlock::SetNumber(verdict_, type, verdicts_[r]);
            kept_[r] = LVR::ExprValueBool(verdict_);
            continue;
        }
        // If the evaluation gave no value, the false result decides alone and verdict_ is not
        // consulted.
        kept_[r] = EvaluateRecord(batch, start, r, where, verdict_, result) &&
                   LVR::ExprValueBool(verdict_);
    }
}

bool RecordEvaluator::RunProgram(std::size_t expression, std::size_t count, double* out,
                                 LVRUTL_EXPR_TYPE* type) {
    if (programs_ == nullptr) {
        return false;
    }
    // Builds the signature in the order of Reads, as Find expects. An expression that reads
    // position 2 as a real and position 5 as whatever it holds gets {REAL, type of 5}.
    types_.clear();
    for (const ProgramCache::Read& read : programs_->Reads(expression)) {
        if (read.asReal) {
            block_->ReadAsReals(read.position, count);
            types_.push_back(LVRUTL_TYPE_REAL);
            continue;
        }
        const LVRUTL_EXPR_TYPE held = block_->type(read.position);
        // Without a type for the column there is no signature to look up. The return comes before
        // anything is run, so out and redo_ hold nothing for this step and the caller must walk
        // every record.
        if (held == LVRUTL_TYPE_UNSET) {
            return false;
        }
        types_.push_back(held);
    }
    auto key = std::make_pair(expression, types_);
    auto found = states_.find(key);
    if (found == states_.end()) {
        // The answer is kept even if it is null, so this evaluator asks the shared cache, and
        // takes its lock, once for each expression and signature.
        Program program{programs_->Find(expression, types_), nullptr};
        if (program.compiled.program != nullptr) {
            // The program is shared between threads, while the state belongs to this evaluator and
            // is tied to its host through context_.
            program.state =
                std::make_unique<LVRUTLExprProgramState>(*program.compiled.program, &context_);
        }
        found = states_.emplace(std::move(key), std::move(program)).first;
    }
    const Program& program = found->second;
    if (program.compiled.program == nullptr) {
        return false;
    }
    // The run comes first, as the loops below only add to the flags in redo_ and never clear one.
    program.compiled.program->EvalColumns(*program.state, block_->numbers(), count, out, redo_);
    // What becomes of a record that reads a missing value is the walker's to say: only it
    // knows whether the value was read at all.
    for (const ProgramCache::Read& read : programs_->Reads(expression)) {
        if (block_->anyMissing(read.position)) {
            const char* missing = block_->missing(read.position);
            for (std::size_t r = 0; r < count; ++r) {
                redo_[r] = redo_[r] || missing[r] != 0;
            }
        }
    }
    // A NaN result is missing, or with --missing-as-zero written with the walker's sign.
    for (std::size_t r = 0; r < count; ++r) {
        redo_[r] = redo_[r] || std::isnan(out[r]);
    }
    *type = program.compiled.type;
    return true;
}

bool RecordEvaluator::EvaluateRecord(const CsvBatch& batch, std::size_t start, std::size_t r,
                                     std::size_t expression, LVRUTLExprValue* value,
                                     BatchResult& result) {
    host_->SeekRecord(r);
    // Rows count over the whole input, lines come from the batch: with firstRow_ 101, start 8 and
    // r 2, the row is 111 and the line is that of batch record 10.
    return Evaluate(expression, value, firstRow_ + start + r, batch.Line(start + r), result);
}

// An evaluation that read a missing value, or gave one, is missing, and so is a failed one,
// which is noted; a failure after a missing value was read is only missing. Both are written
// as an empty field. With --missing-as-zero nothing is missing and a failure leaves value null.
bool RecordEvaluator::Evaluate(std::size_t expression, LVRUTLExprValue* value, std::uint64_t row,
                               std::uint64_t line, BatchResult& result) {
    // Both resets come before the evaluation, so that the failure reason and readMissing() speak
    // of this one and not of an earlier record.
    reports_.Clear();
    host_->StartEvaluation();
    LVRUTL_EXPR* tree = plan_.steps[expression].expression.tree();
    const bool ok =
        LVR::ExprEval(host_->hooks(), host_->ctx(), tree, value, nullptr, host_->chain());
    // Done before any return below, so that a missing or failed evaluation moves prev() on as
    // well.
    if (plan_.readsPrevious) {
        host_->CatchUpPrevious(tree);
    }
    const bool missingRule = !plan_.typing.missingAsZero;
    // The value is looked at only after a successful evaluation. A read of a missing value decides
    // first, which is why such a record never reaches the failure list.
    if (host_->readMissing() || (ok && missingRule && IsMissing(value))) {
        SetMissing(value);
        return false;
    }
    if (ok) {
        return true;
    }
    result.failures.push_back({row, line, expression, Reason(expression)});
    if (missingRule) {
        SetMissing(value);
    }
    return false;
}

std::string RecordEvaluator::Reason(std::size_t expression) const {
    const std::string reason = reports_.FailureReason();
    // If the expression has a note on how it was read, the note follows the reason in brackets.
    const std::string& readAs = plan_.steps[expression].expression.readAs();
    return readAs.empty() ? reason : reason + " (" + readAs + ")";
}

void RecordEvaluator::Write(const CsvBatch& batch, std::size_t record, RowWriter& writer) {
    const std::size_t fields = batch.FieldCount(record);
    auto column = plan_.outputs.begin();
    // An input record can be copied in one piece only if the output starts with all inputs, uses
    // the same delimiter, and the row is complete and plain. With 3 inputs and 2 computed columns,
    // the joined text covers the first 3 outputs and the loop goes on at the fourth.
    if (plan_.inputsFirst && writer.csv() && plan_.outputDelimiter == plan_.delimiter &&
        fields == plan_.columns.size() && batch.Plain(record)) {
        writer.WriteJoined(batch.Joined(record), static_cast<int>(fields));
        column += static_cast<std::ptrdiff_t>(fields);
    }
    for (; column != plan_.outputs.end(); ++column) {
        // The meaning of index depends on this flag: an input column if it is not set, a step of
        // the plan if it is.
        if (!column->computed) {
            const std::string_view text =
                column->index < fields ? batch.Field(record, column->index) : std::string_view();
            // CSV passes the field on as text, while a JSON line needs its type to tell numbers
            // from strings.
            if (writer.csv()) {
                writer.WriteText(text);
            } else {
                WriteTyped(text, column->index, writer);
            }
            continue;
        }
        WriteValue(host_->current(plan_.steps[column->index].position), writer);
    }
    writer.EndRecord();
}

void RecordEvaluator::WriteTyped(std::string_view text, std::size_t column, RowWriter& writer) {
    // The steps are done with scratch_ by the time records are written, so it can hold the field;
    // its type is found by the same rules as when the block was stored.
    StoreFieldValue(text, plan_.typing, plan_.numberColumns[column], scratch_);
    WriteValue(scratch_, writer);
}

void RecordEvaluator::WriteValue(LVRUTLExprValue* value, RowWriter& writer) {
    // Comes before the formatting, so a missing value is not written as the number or text that
    // stands for it.
    if (!plan_.typing.missingAsZero && IsMissing(value)) {
        writer.WriteMissing();
        return;
    }
    text_.clear();
    plan_.valueText.Append(text_, value);
    switch (LVR::ExprValueType(value)) {
        // Reached for a null value, such as the one a failed evaluation leaves with missingAsZero,
        // where the test above does not apply.
        case LVRUTL_TYPE_NULL:
            writer.WriteMissing();
            return;
        case LVRUTL_TYPE_BOOL:
            writer.WriteBool(LVR::ExprValueBool(value), text_);
            return;
        case LVRUTL_TYPE_INT:
        case LVRUTL_TYPE_REAL:
            // The writer gets both the formatted text and the numeric value; an int is passed as a
            // real here.
            writer.WriteNumber(text_, LVR::ExprValueReal(value));
            return;
        default:
            writer.WriteText(text_);
            return;
    }
}

}  // namespace lvrcalc
