// The functions that lvrcalc adds to the language, through the external-function hooks, to
// handle missing values on purpose: isnull(x), isnumber(x) and coalesce(a, b, ...); and prev(x),
// the value of x for the record before (RecordHost::Previous). Each
// evaluates its arguments itself with the host's hooks, so that reading a missing argument does
// not make the whole evaluation missing. A constant table; the functions run on the thread of
// the evaluation that calls them.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

namespace lvrcalc {

class RecordHost;

struct HostFunction {
    const char* name;
    int minArgs;
    int maxArgs;            // -1: no limit
    LVRUTL_EXPR_TYPE type;  // the result's type; unset when it is the arguments'
    // The value of the call node, a record from host's chain; null when an argument fails.
    LVRUTLExprValue* (*eval)(RecordHost& host, LVRUTL_EXPR* node);
};

// The function called name, in any case as the built-ins are; null when there is none.
const HostFunction* FindHostFunction(const char* name);

// Whether node is a call of prev(), bound by RecordHost::BindNames, and whether tree holds one:
// its records must then be evaluated one after another, in input order.
bool IsPreviousCall(const LVRUTL_EXPR* node);
bool CallsPrevious(const LVRUTL_EXPR* tree);

}  // namespace lvrcalc
