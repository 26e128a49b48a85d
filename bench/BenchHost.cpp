#include "BenchHost.h"

#include <cstring>

namespace lvrbench {
namespace {

using LVR = LVRUTLExpression;

struct Column {
    const char* name;
    LVRUTL_EXPR_TYPE type;
    double BenchRecord::*real;  // null for the text column
};

const Column kColumns[] = {
    {"a", LVRUTL_TYPE_REAL, &BenchRecord::a},
    {"b", LVRUTL_TYPE_REAL, &BenchRecord::b},
    {"c", LVRUTL_TYPE_REAL, &BenchRecord::c},
    {"name", LVRUTL_TYPE_STRING, nullptr},
};

const Column* FindColumn(const char* name) {
    for (const Column& column : kColumns) {
        if (std::strcmp(column.name, name) == 0) {
            return &column;
        }
    }
    return nullptr;
}

// The column behind a node's data word, looked up by name on first use only. The word holds a
// pointer into the constant table, which nothing writes through; a computed name (no data
// address) is looked up every time.
const Column* ResolveColumn(const char* name, void** data) {
    if (data == nullptr) {
        return FindColumn(name);
    }
    if (*data == nullptr) {
        *data = const_cast<Column*>(FindColumn(name));
    }
    return static_cast<const Column*>(*data);
}

}  // namespace

BenchHost::BenchHost() {
    hooks_.VariableNameValidate = &BenchHost::VariableNameValidate;
    hooks_.VariableType = &BenchHost::VariableType;
    hooks_.VariableEval = &BenchHost::VariableEval;
    // The data words point into a constant table: nothing to release, so no cleanup hook.
}

BenchHost::~BenchHost() {
    LVR::ExprCleanup(&chain_);
}

bool BenchHost::VariableNameValidate(void*, const char* name) {
    return FindColumn(name) != nullptr;
}

LVRUTL_EXPR_TYPE BenchHost::VariableType(void*, const char* name, void** data) {
    const Column* column = ResolveColumn(name, data);
    return column == nullptr ? LVRUTL_TYPE_UNSET : column->type;
}

LVRUTLExprValue* BenchHost::VariableEval(void* ctx, const char* name, void** data,
                                         LVRUTLExprValue** chain) {
    const Column* column = ResolveColumn(name, data);
    if (column == nullptr) {
        return nullptr;
    }
    const BenchRecord& record = *static_cast<BenchHost*>(ctx)->record_;
    if (column->real == nullptr) {
        return LVR::ExprValueNewString(record.name, chain);
    }
    return LVR::ExprValueNewReal(record.*(column->real), chain);
}

}  // namespace lvrbench
