/*
 * Classifies columns by a vote over the sampled records: one scratch expression value is created,
 * lent to the count of each listed column in turn, and released with its chain at the end.
 */
#include "fields/NumberColumns.h"

#include "input/CsvReader.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

bool HoldsNumbers(const CsvBatch& sample, std::size_t column, const FieldTyping& typing,
                  LVRUTLExprValue* scratch) {
    std::size_t numbers = 0;
    std::size_t texts = 0;
    for (std::size_t record = 0; record < sample.size(); ++record) {
        // A record too short to have this column casts no vote.
        if (column >= sample.FieldCount(record)) {
            continue;
        }
        switch (StoreFieldValue(sample.Field(record, column), typing, false, scratch)) {
            case FieldKind::Missing:
                break;
            case FieldKind::Text:
                ++texts;
                break;
            default:
                ++numbers;
                break;
        }
    }
    // A tie goes to numbers, but at least one is needed: 2 numbers and 2 texts give true, 1 and 2
    // give false, and a column of missing fields alone gives false.
    return numbers > 0 && numbers >= texts;
}

}  // namespace

std::vector<bool> FindNumberColumns(const CsvBatch& sample, std::size_t width,
                                    const std::vector<std::size_t>& columns,
                                    const FieldTyping& typing) {
    std::vector<bool> numbers(width, false);
    // Decided alike whatever the reading of missing values.
    FieldTyping reading = typing;
    reading.missingAsZero = false;
    LVRUTLExprValue* chain = nullptr;
    LVRUTLExprValue* scratch = LVR::ExprValueNew(&chain);
    for (const std::size_t column : columns) {
        // The index is not checked, so each entry of columns must be below width.
        numbers[column] = HoldsNumbers(sample, column, reading, scratch);
    }
    LVR::ExprValueDelete(scratch, &chain);
    LVR::ExprCleanup(&chain);
    return numbers;
}

}  // namespace lvrcalc
