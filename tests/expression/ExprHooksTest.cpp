/*
 * Pins the layout and defaults of the hook record while compiling, then checks the static product
 * function pointers at run time. The static assertions do their work in the build, before a test
 * runs. The one test registers the product functions through a scoped object, calls one through
 * its static pointer with a host's context, and checks that leaving the scope puts the pointers
 * back to null.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprTestHost.h"

#include <gtest/gtest.h>

namespace {

using LVR = LVRUTLExpression;

// An empty record offers no service.
constexpr LVRUTL_EXPR_HOOKS kEmptyHooks;
static_assert(kEmptyHooks.VariableNameValidate == nullptr &&
                  kEmptyHooks.ExternalFunctionNameValidate == nullptr &&
                  kEmptyHooks.VariableEvalString == nullptr &&
                  kEmptyHooks.ExternalFunctionEvalString == nullptr &&
                  kEmptyHooks.VariableType == nullptr && kEmptyHooks.VariableEval == nullptr &&
                  kEmptyHooks.VariableCleanup == nullptr &&
                  kEmptyHooks.ExternalFunctionType == nullptr &&
                  kEmptyHooks.ExternalFunctionEval == nullptr &&
                  kEmptyHooks.ExternalFunctionCleanup == nullptr && !kEmptyHooks.WarnBitXorCaret,
              "an empty record offers no service");

// Hosts fill the record by position, so the order of the fields is part of the interface. Every
// field has its own signature: a field out of place does not compile.
constexpr LVRUTL_EXPR_HOOKS kHooksByPosition{
    [](void*, const char*) { return true; },
    [](void*, const char*, int*, int*) { return true; },
    [](void*, const char*, ZURUnicodeString*) { return true; },
    [](void*, LVRUTL_EXPR*, ZURUnicodeString*) { return true; },
    [](void*, const char*, void**) { return LVRUTL_TYPE_INT; },
    [](void*, const char*, void**, LVRUTLExprValue**) -> LVRUTLExprValue* { return nullptr; },
    [](void*, const char*, void**) {},
    [](void*, LVRUTL_EXPR*, void**) { return LVRUTL_TYPE_REAL; },
    [](void*, LVRUTL_EXPR*, void**) -> LVRUTLExprValue* { return nullptr; },
    [](void*, LVRUTL_EXPR*, void**) {},
    true,
};
static_assert(kHooksByPosition.WarnBitXorCaret, "the flag comes last");

// Needs a process in which no product functions are registered yet; a registration left over from
// elsewhere fails the first check.
TEST(ExprHooks, RegistrationReplacesAllFourProductFunctions) {
    EXPECT_EQ(LVR::ProductFunctionNameValidate, nullptr);
    {
        const ExprTestHost::ScopedProductFunctions registered;
        EXPECT_NE(LVR::ProductFunctionNameValidate, nullptr);
        EXPECT_NE(LVR::ProductFunctionType, nullptr);
        EXPECT_NE(LVR::ProductFunctionEval, nullptr);
        EXPECT_NE(LVR::ProductFunctionCleanup, nullptr);

        // The pointers are static and get the host through ctx() at each call, so a host made
        // after the registration can still answer.
        ExprTestHost host;
        host.productFunctions["twice"] = {1, 1, LVRUTL_TYPE_REAL, nullptr};
        int minArgs = 0;
        int maxArgs = 0;
        EXPECT_TRUE(LVR::ProductFunctionNameValidate(host.ctx(), host.hooks(), "twice", &minArgs,
                                                     &maxArgs));
        // Both limits started at 0, so the 1s show that the call wrote them from the entry for
        // "twice".
        EXPECT_EQ(minArgs, 1);
        EXPECT_EQ(maxArgs, 1);
        EXPECT_EQ(host.counts.productNameValidate, 1);
    }
    // Null pointers are stored as they are and switch the services off.
    EXPECT_EQ(LVR::ProductFunctionNameValidate, nullptr);
    EXPECT_EQ(LVR::ProductFunctionType, nullptr);
    EXPECT_EQ(LVR::ProductFunctionEval, nullptr);
    EXPECT_EQ(LVR::ProductFunctionCleanup, nullptr);
}

}  // namespace
