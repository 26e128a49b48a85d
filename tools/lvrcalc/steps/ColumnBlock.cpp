/*
 * Keeps a block's columns in two forms, host values for the walker and doubles for compiled
 * programs, and converts between them. Seal and ReadAsReals go from values to doubles, TakeNumbers
 * from doubles to values, so one of them has to run after a column is filled and before its other
 * form is read. The type, the missing marks and the reals flag tell which doubles can be used.
 */
#include "steps/ColumnBlock.h"

#include "fields/FieldValue.h"
#include "steps/RecordHost.h"

#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

}  // namespace

ColumnBlock::ColumnBlock(RecordHost& host, const std::vector<std::size_t>& numbered,
                         const std::vector<std::size_t>& stored, std::size_t records)
    : host_(host), slots_(host.size(), 0) {
    // The numbered positions come first so that a column's index equals the one its binder gave
    // it. Numbered 4, 1 and stored 1, 7 give the columns 4, 1, 7, with 1 held once.
    std::vector<std::size_t> positions = numbered;
    for (const std::size_t p : stored) {
        if (std::find(numbered.begin(), numbered.end(), p) == numbered.end()) {
            positions.push_back(p);
        }
    }
    columns_.resize(positions.size());
    for (std::size_t slot = 0; slot < positions.size(); ++slot) {
        const std::size_t p = positions[slot];
        // Positions in neither list keep slot 0, which is another position's column, so callers
        // must ask only for positions given here.
        slots_[p] = static_cast<std::uint32_t>(slot);
        Column& column = columns_[slot];
        column.position = p;
        const LVRUTL_EXPR_TYPE type = LVR::ExprValueType(host.value(p));
        column.type = LVRUTLExprAnalysis::IsNumberType(type) ? type : LVRUTL_TYPE_UNSET;
        // The host's present value is repeated for every record. For a position that is not stored
        // this is final, and reals, set below, makes ReadAsReals return before it touches the
        // empty values.
        column.numbers.assign(records, LVR::ExprValueReal(host.value(p)));
        column.anyMissing = IsMissing(host.value(p));
        column.missing.assign(records, column.anyMissing ? 1 : 0);
        column.reals = true;
        // The pointer stays good because columns_ already has its full size and numbers is not
        // resized again.
        numbers_.push_back(column.numbers.data());
    }
    for (const std::size_t p : stored) {
        Column& column = At(p);
        column.type = LVRUTL_TYPE_UNSET;
        column.reals = false;
        for (std::size_t r = 0; r < records; ++r) {
            column.values.push_back(LVR::ExprValueNewNull(host.chain()));
        }
        // Handed over only after the last push_back, as growth would move the array.
        host.ShowBlock(p, column.values.data());
    }
}

ColumnBlock::~ColumnBlock() {
    for (Column& column : columns_) {
        if (column.values.empty()) {
            continue;
        }
        // Replaces the pointer given to the host before the values behind it are deleted.
        host_.ShowBlock(column.position, nullptr);
        for (LVRUTLExprValue* value : column.values) {
            LVR::ExprValueDelete(value, host_.chain());
        }
    }
}

void ColumnBlock::Seal(std::size_t position, std::size_t count) {
    Column& column = At(position);
    // Reset first, so that the early return below leaves the column without a type, its doubles
    // and marks only partly renewed until ReadAsReals redoes them. The values int 3, null, int 5
    // give type int and doubles 3, 0, 5; int 3 followed by real 2.5 gives no type.
    column.type = LVRUTL_TYPE_UNSET;
    column.reals = false;
    column.anyMissing = false;
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    for (std::size_t r = 0; r < count; ++r) {
        LVRUTLExprValue* value = column.values[r];
        const bool missing = IsMissing(value);
        column.missing[r] = missing ? 1 : 0;
        column.anyMissing = column.anyMissing || missing;
        if (missing) {
            // Not read by a program's result, and a harmless number for one of any type.
            column.numbers[r] = 0.0;
            continue;
        }
        const LVRUTL_EXPR_TYPE held = LVR::ExprValueType(value);
        if (!LVRUTLExprAnalysis::IsNumberType(held) ||
            (type != LVRUTL_TYPE_UNSET && held != type)) {
            return;
        }
        type = held;
        column.numbers[r] = LVR::ExprValueReal(value);
    }
    // Still unset when every record is missing or count is 0.
    column.type = type;
}

void ColumnBlock::ReadAsReals(std::size_t position, std::size_t count) {
    Column& column = At(position);
    // A column with a number type already has its doubles from Seal or TakeNumbers.
    if (LVRUTLExprAnalysis::IsNumberType(column.type) || column.reals) {
        return;
    }
    column.anyMissing = false;
    for (std::size_t r = 0; r < count; ++r) {
        const bool missing = IsMissing(column.values[r]);
        column.missing[r] = missing ? 1 : 0;
        column.anyMissing = column.anyMissing || missing;
        column.numbers[r] = LVR::ExprValueReal(column.values[r]);
    }
    column.reals = true;
}

void ColumnBlock::TakeNumbers(std::size_t position, std::size_t count, LVRUTL_EXPR_TYPE type,
                              const bool* redo) {
    Column& column = At(position);
    for (std::size_t r = 0; r < count; ++r) {
        // A record to redo keeps its old value but loses its missing mark like the others, so the
        // column is right for it only after the caller's Seal.
        if (!redo[r]) {
            SetNumber(column.values[r], type, column.numbers[r]);
        }
        column.missing[r] = 0;
    }
    column.type = type;
    column.reals = false;
    column.anyMissing = false;
}

void ColumnBlock::SetNumber(LVRUTLExprValue* value, LVRUTL_EXPR_TYPE type, double real) {
    switch (type) {
        case LVRUTL_TYPE_BOOL:
            LVR::ExprValueSetBool(value, real != 0.0);
            return;
        case LVRUTL_TYPE_INT:
            // The cast drops any fraction and is defined only for results within the range of int.
            LVR::ExprValueSetInt(value, static_cast<int>(real));
            return;
        default:
            LVR::ExprValueSetReal(value, real);
            return;
    }
}

}  // namespace lvrcalc
