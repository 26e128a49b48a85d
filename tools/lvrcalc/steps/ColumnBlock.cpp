#include "steps/ColumnBlock.h"

#include "fields/FieldValue.h"
#include "steps/RecordHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

}  // namespace

bool IsNumberType(LVRUTL_EXPR_TYPE type) {
    return type == LVRUTL_TYPE_BOOL || type == LVRUTL_TYPE_INT || type == LVRUTL_TYPE_REAL;
}

ColumnBlock::ColumnBlock(RecordHost& host, const std::vector<std::size_t>& stored)
    : host_(host), columns_(host.size()) {
    for (std::size_t p = 0; p < columns_.size(); ++p) {
        Column& column = columns_[p];
        const LVRUTL_EXPR_TYPE type = LVR::ExprValueType(host.value(p));
        column.type = IsNumberType(type) ? type : LVRUTL_TYPE_UNSET;
        column.numbers.assign(kRecords, LVR::ExprValueReal(host.value(p)));
        column.anyMissing = IsMissing(host.value(p));
        column.missing.assign(kRecords, column.anyMissing ? 1 : 0);
        column.reals = true;
        numbers_.push_back(column.numbers.data());
    }
    for (const std::size_t p : stored) {
        Column& column = columns_[p];
        column.type = LVRUTL_TYPE_UNSET;
        column.reals = false;
        for (std::size_t r = 0; r < kRecords; ++r) {
            column.values.push_back(LVR::ExprValueNewNull(host.chain()));
        }
        host.ShowBlock(p, column.values.data());
    }
}

ColumnBlock::~ColumnBlock() {
    for (std::size_t p = 0; p < columns_.size(); ++p) {
        if (columns_[p].values.empty()) {
            continue;
        }
        host_.ShowBlock(p, nullptr);
        for (LVRUTLExprValue* value : columns_[p].values) {
            LVR::ExprValueDelete(value, host_.chain());
        }
    }
}

void ColumnBlock::Seal(std::size_t position, std::size_t count) {
    Column& column = columns_[position];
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
        if (!IsNumberType(held) || (type != LVRUTL_TYPE_UNSET && held != type)) {
            return;
        }
        type = held;
        column.numbers[r] = LVR::ExprValueReal(value);
    }
    column.type = type;
}

void ColumnBlock::ReadAsReals(std::size_t position, std::size_t count) {
    Column& column = columns_[position];
    if (IsNumberType(column.type) || column.reals) {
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
    Column& column = columns_[position];
    for (std::size_t r = 0; r < count; ++r) {
        if (!redo[r]) {
            SetNumber(column.values[r], type, column.numbers[r]);
        }
    }
}

void ColumnBlock::SetNumber(LVRUTLExprValue* value, LVRUTL_EXPR_TYPE type, double real) {
    switch (type) {
        case LVRUTL_TYPE_BOOL:
            LVR::ExprValueSetBool(value, real != 0.0);
            return;
        case LVRUTL_TYPE_INT:
            LVR::ExprValueSetInt(value, static_cast<int>(real));
            return;
        default:
            LVR::ExprValueSetReal(value, real);
            return;
    }
}

}  // namespace lvrcalc
