/*
 * Parses a formula for a test and turns a refusal into a test failure; the host form passes on to
 * the other.
 */
#include "support/ParseOrFail.h"

#include <gtest/gtest.h>

namespace lvrutltest {

LVRUTL_EXPR* ParseOrFail(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const std::string& text) {
    const char* cursor = text.c_str();
    LVRUTL_EXPR* tree = nullptr;
    // An EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(LVRUTLExpression::ExprValidate(hooks, ctx, &cursor, &tree))
        << text << "\nstopped at " << cursor;
    return tree;
}

LVRUTL_EXPR* ParseOrFail(ExprTestHost& host, const std::string& text) {
    return ParseOrFail(host.hooks(), host.ctx(), text);
}

}  // namespace lvrutltest
