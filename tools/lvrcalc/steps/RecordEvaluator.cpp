#include "steps/RecordEvaluator.h"

#include "input/CsvReader.h"
#include "output/CsvWriter.h"
#include "steps/JobPlan.h"
#include "steps/RecordHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>
#include <cmath>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

void Tally(FieldKind kind, std::string_view text, std::uint64_t row, std::uint64_t line,
           ColumnTally& tally) {
    if (kind == FieldKind::Null) {
        return;
    }
    if (kind != FieldKind::Text) {
        if (tally.numbers++ == 0) {
            tally.firstNumberRow = row;
        }
        return;
    }
    if (tally.texts++ == 0) {
        tally.firstTextRow = row;
        tally.firstTextLine = line;
        tally.firstText = text;
    }
}

}  // namespace

RecordEvaluator::RecordEvaluator(const JobPlan& plan, std::unique_ptr<RecordHost> host,
                                 ProgramCache* programs)
    : plan_(plan),
      host_(std::move(host)),
      verdict_(LVR::ExprValueNew(host_->chain())),
      programs_(programs) {
    if (programs_ == nullptr) {
        return;
    }
    std::vector<std::size_t> stored;
    for (const std::size_t i : plan_.typedColumns) {
        stored.push_back(plan_.firstColumn + i);
    }
    for (const PlannedExpression& computed : plan_.computed) {
        stored.push_back(computed.position);
    }
    block_ = std::make_unique<ColumnBlock>(*host_, stored);
    context_.host = host_.get();
}

RecordEvaluator::~RecordEvaluator() {
    LVR::ExprValueDelete(verdict_, host_->chain());
}

void RecordEvaluator::Process(const CsvBatch& batch, std::uint64_t firstRow, BatchResult& result) {
    result = BatchResult{};
    result.firstRow = firstRow;
    result.tallies.resize(plan_.columns.size());
    firstRow_ = firstRow;
    if (programs_ == nullptr) {
        ProcessRecords(batch, result);
    } else {
        ProcessBlocks(batch, result);
    }
}

void RecordEvaluator::ProcessRecords(const CsvBatch& batch, BatchResult& result) {
    CsvWriter writer(result.output, plan_.delimiter);
    for (std::size_t record = 0; record < batch.size(); ++record) {
        const std::uint64_t row = firstRow_ + record;
        const std::uint64_t line = batch.Line(record);
        if (!StoreFields(batch, record, result)) {
            result.errorRecord = record;
            return;
        }
        for (std::size_t i = 0; i < plan_.computed.size(); ++i) {
            Evaluate(i, host_->current(plan_.computed[i].position), row, line, result);
        }
        if (Accepts(row, line, result)) {
            Write(batch, record, writer);
            ++result.written;
        }
        result.outputEnds.push_back(result.output.size());
    }
}

bool RecordEvaluator::FieldsFit(const CsvBatch& batch, std::size_t record,
                                BatchResult& result) const {
    const std::size_t fields = batch.FieldCount(record);
    const std::size_t columns = plan_.columns.size();
    if (fields <= columns && (fields == columns || plan_.allowRagged)) {
        return true;
    }
    result.error = "row " + std::to_string(firstRow_ + record) + " (line " +
                   std::to_string(batch.Line(record)) + ") has " + std::to_string(fields) +
                   " fields, the header " + std::to_string(columns);
    if (fields < columns) {
        result.error += " (--allow-ragged reads missing fields as null)";
    }
    return false;
}

bool RecordEvaluator::StoreFields(const CsvBatch& batch, std::size_t record, BatchResult& result) {
    const std::size_t fields = batch.FieldCount(record);
    if (fields != plan_.columns.size() && !FieldsFit(batch, record, result)) {
        return false;
    }
    for (const std::size_t i : plan_.typedColumns) {
        const std::string_view text = i < fields ? batch.Field(record, i) : std::string_view();
        const FieldKind kind =
            StoreFieldValue(text, plan_.typing, host_->current(plan_.firstColumn + i));
        Tally(kind, text, firstRow_ + record, batch.Line(record), result.tallies[i]);
    }
    return true;
}

// A block's records are stored, then each expression is evaluated over the block in turn, then
// the kept records are written. The failures of a record stay in the order of its expressions.
void RecordEvaluator::ProcessBlocks(const CsvBatch& batch, BatchResult& result) {
    CsvWriter writer(result.output, plan_.delimiter);
    for (std::size_t start = 0; start < batch.size(); start += ColumnBlock::kRecords) {
        const std::size_t count = std::min(ColumnBlock::kRecords, batch.size() - start);
        const std::size_t stored = StoreBlock(batch, start, count, result);
        EvaluateBlock(batch, start, stored, result);
        for (std::size_t r = 0; r < stored; ++r) {
            if (kept_[r]) {
                host_->SeekRecord(r);
                Write(batch, start + r, writer);
                ++result.written;
            }
            result.outputEnds.push_back(result.output.size());
        }
        if (stored < count) {
            result.errorRecord = start + stored;
            return;
        }
    }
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
    for (const std::size_t i : plan_.typedColumns) {
        block_->Seal(plan_.firstColumn + i, stored);
    }
    return stored;
}

void RecordEvaluator::EvaluateBlock(const CsvBatch& batch, std::size_t start, std::size_t count,
                                    BatchResult& result) {
    const std::size_t firstFailure = result.failures.size();
    for (std::size_t i = 0; i < plan_.computed.size(); ++i) {
        ComputeColumn(batch, start, count, i, result);
    }
    std::fill(kept_, kept_ + count, true);
    for (std::size_t i = 0; i < plan_.wheres.size(); ++i) {
        Filter(batch, start, count, plan_.computed.size() + i, result);
    }
    std::stable_sort(result.failures.begin() + static_cast<std::ptrdiff_t>(firstFailure),
                     result.failures.end(),
                     [](const Failure& a, const Failure& b) { return a.row < b.row; });
}

void RecordEvaluator::ComputeColumn(const CsvBatch& batch, std::size_t start, std::size_t count,
                                    std::size_t expression, BatchResult& result) {
    const std::size_t position = plan_.computed[expression].position;
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    if (!RunProgram(expression, count, block_->numbers(position), &type)) {
        for (std::size_t r = 0; r < count; ++r) {
            EvaluateRecord(batch, start, r, expression, block_->value(position, r), result);
        }
        block_->Seal(position, count);
        return;
    }
    block_->TakeNumbers(position, count, type, redo_);
    for (std::size_t r = 0; r < count; ++r) {
        if (redo_[r]) {
            EvaluateRecord(batch, start, r, expression, block_->value(position, r), result);
        }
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
            ColumnBlock::SetNumber(verdict_, type, verdicts_[r]);
            kept_[r] = LVR::ExprValueBool(verdict_);
            continue;
        }
        kept_[r] = EvaluateRecord(batch, start, r, where, verdict_, result) &&
                   LVR::ExprValueBool(verdict_);
    }
}

bool RecordEvaluator::RunProgram(std::size_t expression, std::size_t count, double* out,
                                 LVRUTL_EXPR_TYPE* type) {
    types_.clear();
    for (const ProgramCache::Read& read : programs_->Reads(expression)) {
        if (read.asReal) {
            block_->ReadAsReals(read.position, count);
            types_.push_back(LVRUTL_TYPE_REAL);
            continue;
        }
        const LVRUTL_EXPR_TYPE held = block_->type(read.position);
        if (held == LVRUTL_TYPE_UNSET) {
            return false;
        }
        types_.push_back(held);
    }
    auto key = std::make_pair(expression, types_);
    auto found = states_.find(key);
    if (found == states_.end()) {
        Program program{programs_->Find(expression, types_), nullptr};
        if (program.compiled.program != nullptr) {
            program.state =
                std::make_unique<LVRUTLExprProgramState>(*program.compiled.program, &context_);
        }
        found = states_.emplace(std::move(key), std::move(program)).first;
    }
    const Program& program = found->second;
    if (program.compiled.program == nullptr) {
        return false;
    }
    program.compiled.program->EvalColumns(*program.state, block_->numbers(), count, out, redo_);
    // A program's NaN may differ from the walker's in its sign, which shows in the output.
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
    return Evaluate(expression, value, firstRow_ + start + r, batch.Line(start + r), result);
}

// A failed evaluation leaves value null, which is written as an empty field.
bool RecordEvaluator::Evaluate(std::size_t expression, LVRUTLExprValue* value, std::uint64_t row,
                               std::uint64_t line, BatchResult& result) {
    reports_.Clear();
    if (LVR::ExprEval(host_->hooks(), host_->ctx(), plan_.Expression(expression).expression.tree(),
                      value, nullptr, host_->chain())) {
        return true;
    }
    result.failures.push_back({row, line, expression, Reason(expression)});
    return false;
}

std::string RecordEvaluator::Reason(std::size_t expression) const {
    const std::string reason = reports_.FailureReason();
    const std::string& readAs = plan_.Expression(expression).expression.readAs();
    return readAs.empty() ? reason : reason + " (" + readAs + ")";
}

// Every --where must hold; one that fails to evaluate leaves the record out, since nothing
// says it belongs.
bool RecordEvaluator::Accepts(std::uint64_t row, std::uint64_t line, BatchResult& result) {
    for (std::size_t i = 0; i < plan_.wheres.size(); ++i) {
        if (!Evaluate(plan_.computed.size() + i, verdict_, row, line, result) ||
            !LVR::ExprValueBool(verdict_)) {
            return false;
        }
    }
    return true;
}

void RecordEvaluator::Write(const CsvBatch& batch, std::size_t record, CsvWriter& writer) {
    const std::size_t fields = batch.FieldCount(record);
    auto column = plan_.outputs.begin();
    if (plan_.inputsFirst && fields == plan_.columns.size() && batch.Plain(record)) {
        writer.WriteJoined(batch.Joined(record), static_cast<int>(fields));
        column += static_cast<std::ptrdiff_t>(fields);
    }
    for (; column != plan_.outputs.end(); ++column) {
        if (!column->computed) {
            writer.WriteField(column->index < fields ? batch.Field(record, column->index)
                                                     : std::string_view());
            continue;
        }
        text_.clear();
        plan_.valueText.Append(text_, host_->current(plan_.computed[column->index].position));
        writer.WriteField(text_);
    }
    writer.EndRecord();
}

}  // namespace lvrcalc
