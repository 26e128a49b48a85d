// Parsing a formula that a test takes as given: the tree ExprValidate builds of the whole text,
// owned by the caller. One call, one thread.
#pragma once

#include "expression/ExprTestHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <string>

namespace lvrutltest {

// text parsed with hooks and ctx; a test failure naming the text when ExprValidate refuses it,
// and then null or whatever partial tree ExprValidate left.
LVRUTL_EXPR* ParseOrFail(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const std::string& text);

// The same with the test host's hooks and context.
LVRUTL_EXPR* ParseOrFail(ExprTestHost& host, const std::string& text);

}  // namespace lvrutltest
