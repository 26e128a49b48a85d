#include "steps/ColumnBlock.h"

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
    const LVRUTL_EXPR_TYPE type =
        count == 0 ? LVRUTL_TYPE_UNSET : LVR::ExprValueType(column.values[0]);
    if (!IsNumberType(type)) {
        return;
    }
    for (std::size_t r = 0; r < count; ++r) {
        if (LVR::ExprValueType(column.values[r]) != type) {
            return;
        }
        column.numbers[r] = LVR::ExprValueReal(column.values[r]);
    }
    column.type = type;
}

void ColumnBlock::ReadAsReals(std::size_t position, std::size_t count) {
    Column& column = columns_[position];
    if (IsNumberType(column.type) || column.reals) {
        return;
    }
    for (std::size_t r = 0; r < count; ++r) {
        column.numbers[r] = LVR::ExprValueReal(column.values[r]);
    }
    column.reals = true;
}

void ColumnBlock::TakeNumbers(std::size_t position, std::size_t count, LVRUTL_EXPR_TYPE type,
                              const bool* redo) {
    Column& column = columns_[position];
    column.type = type;
    column.reals = false;
    for (std::size_t r = 0; r < count; ++r) {
        if (redo[r]) {
            // Its value becomes the walker's.
            column.type = LVRUTL_TYPE_UNSET;
            continue;
        }
        SetNumber(column.values[r], type, column.numbers[r]);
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
