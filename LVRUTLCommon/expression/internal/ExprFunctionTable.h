// The internal-function table: the one constant list of built-in function names with their node
// codes and argument bounds, shared by the parser (name lookup), ExprInternalFunctionNameValidate
// and the dump (name of a code). Read-only, safe from any thread. Not installed.
#pragma once

#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"

namespace lvrutl::internal {

struct ExprFunctionRow {
    const char* name;
    LVRUTL_EXPR_OP op;
    int minArgs;  // -1: no lower bound
    int maxArgs;  // -1: no upper bound
};

// The first row whose name equals name without regard to ASCII case; null when none does or
// name is null.
const ExprFunctionRow* ExprFindFunctionByName(const char* name);

// The name of the first row that carries op (ifexpr, not iif, for the conditional); null for a
// code that has no row.
const char* ExprFunctionNameOf(LVRUTL_EXPR_OP op);

}  // namespace lvrutl::internal
