/*
 * Turns a batch of CSV records into output text, column tallies and a list of failures. For each
 * record, Process stores the typed fields in the host's values, evaluates the computed
 * expressions, applies the filters and writes what passes. The host's values are reused from
 * record to record, so a record must be stored and evaluated before it is written. A wrong field
 * count ends the batch, while a failed expression is only recorded.
 */
#include "RecordEvaluator.h"

#include "CsvReader.h"
#include "CsvWriter.h"
#include "JobPlan.h"
#include "RecordHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

// Nulls count for neither side, and any kind other than Null and Text counts as a number. Kinds
// Null, Text, Text on rows 1 to 3 give texts = 2 and firstTextRow = 2.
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

// verdict_ is made from host_'s chain, so host_ must be declared before it in the class.
RecordEvaluator::RecordEvaluator(const JobPlan& plan, std::unique_ptr<RecordHost> host)
    : plan_(plan), host_(std::move(host)), verdict_(LVR::ExprValueNew(host_->chain())) {}

RecordEvaluator::~RecordEvaluator() {
    // Done in the destructor's body, while host_ and its chain still exist.
    LVR::ExprValueDelete(verdict_, host_->chain());
}

void RecordEvaluator::Process(const CsvBatch& batch, std::uint64_t firstRow, BatchResult& result) {
    result = BatchResult{};
    result.firstRow = firstRow;
    result.tallies.resize(plan_.columns.size());
    CsvWriter writer(result.output, plan_.delimiter);
    for (std::size_t record = 0; record < batch.size(); ++record) {
        const std::uint64_t row = firstRow + record;
        const std::uint64_t line = batch.Line(record);
        if (!StoreFields(batch, record, row, result)) {
            // The index is within the batch; output of the records before it stays in result.
            result.errorRecord = record;
            return;
        }
        // Computed before the filters run, so a record that is then left out can still add
        // failures, as it has already added to the tallies.
        for (std::size_t i = 0; i < plan_.computed.size(); ++i) {
            Evaluate(i, host_->value(plan_.computed[i].position), row, line, result);
        }
        if (Accepts(row, line, result)) {
            Write(batch, record, writer);
            ++result.written;
        }
        // Pushed for left-out records too, so that entry i belongs to record i. Records of 10
        // bytes, none and 12 bytes give 10, 10, 22.
        result.outputEnds.push_back(result.output.size());
    }
}

bool RecordEvaluator::StoreFields(const CsvBatch& batch, std::size_t record, std::uint64_t row,
                                  BatchResult& result) {
    const std::size_t fields = batch.FieldCount(record);
    const std::size_t columns = plan_.columns.size();
    // Extra fields are refused even with allowRagged. With 5 columns, 6 fields fail, and 4 pass
    // only when it is set.
    if (fields > columns || (fields < columns && !plan_.allowRagged)) {
        result.error = "row " + std::to_string(row) + " (line " +
                       std::to_string(batch.Line(record)) + ") has " + std::to_string(fields) +
                       " fields, the header " + std::to_string(columns);
        if (fields < columns) {
            result.error += " (--allow-ragged reads missing fields as null)";
        }
        return false;
    }
    // A missing field is stored as empty text, which replaces the value left by the previous
    // record.
    for (const std::size_t i : plan_.typedColumns) {
        const std::string_view text = i < fields ? batch.Field(record, i) : std::string_view();
        const FieldKind kind =
            StoreFieldValue(text, plan_.typing, host_->value(plan_.firstColumn + i));
        Tally(kind, text, row, batch.Line(record), result.tallies[i]);
    }
    return true;
}

// A failed evaluation leaves value null, which is written as an empty field.
bool RecordEvaluator::Evaluate(std::size_t expression, LVRUTLExprValue* value, std::uint64_t row,
                               std::uint64_t line, BatchResult& result) {
    // Cleared first so that Reason sees only the reports of this evaluation.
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
        // Filters are numbered after the computed expressions: with 3 of those, the first filter
        // is expression 3. The first one that does not hold ends the loop, so later ones report no
        // failures.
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
    // The input columns lead the outputs here, so they are copied in one piece. With 4 columns and
    // 2 computed ones, the loop below writes only the last 2. A short record goes field by field,
    // to get its missing fields as empty ones.
    if (plan_.inputsFirst && fields == plan_.columns.size() && batch.Plain(record)) {
        writer.WriteJoined(batch.Joined(record), static_cast<int>(fields));
        column += static_cast<std::ptrdiff_t>(fields);
    }
    for (; column != plan_.outputs.end(); ++column) {
        // index counts input columns here, but entries of plan_.computed for a computed output.
        if (!column->computed) {
            writer.WriteField(column->index < fields ? batch.Field(record, column->index)
                                                     : std::string_view());
            continue;
        }
        text_.clear();
        plan_.valueText.Append(text_, host_->value(plan_.computed[column->index].position));
        writer.WriteField(text_);
    }
    writer.EndRecord();
}

}  // namespace lvrcalc
