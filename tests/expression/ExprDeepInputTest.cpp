// Deep input from end to end, on a thread with the small stack that hosts may give their
// workers: every way of nesting text, just inside its limit, is validated, evaluated in both
// modes, dumped and destroyed; just past the limit and far past it (a hundred thousand and a
// million levels) it fails cleanly. Trees that hosts build past the evaluator's bound fail the
// same way, and still release.

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprLimits.h"

#include "ExprEvalTestSupport.h"
#include "ExprParseTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

using LVR = LVRUTLExpression;
using lvrutl::internal::kExprMaxNesting;
using lvrutl::internal::kExprMaxTreeDepth;
using parsetest::Repeat;

// The deepest a form may nest when each of its levels adds perLevel levels to a tree that is
// base levels deep without them: the nesting bound or the tree's, whichever comes first.
constexpr int DeepestNesting(int base, int perLevel) {
    return std::min(kExprMaxNesting, (kExprMaxTreeDepth - base) / perLevel);
}

// A way of nesting text and the deepest it may go. Every text evaluates to 1 at any depth.
struct DeepForm {
    const char* name;
    int limit;
    std::string (*text)(int levels);
};

const DeepForm kForms[] = {
    // Parentheses add no node: only the nesting bounds them.
    {"parentheses", kExprMaxNesting, [](int n) { return Repeat("(", n) + "1" + Repeat(")", n); }},
    {"prefix operators", DeepestNesting(1, 1), [](int n) { return Repeat("+", n) + "1"; }},
    {"exponents", DeepestNesting(1, 1), [](int n) { return Repeat("1 ** ", n) + "1"; }},
    {"call arguments", DeepestNesting(1, 1),
     [](int n) { return Repeat("abs(", n) + "1" + Repeat(")", n); }},
    // a[1] is a variable over strcat("a", "[", 1, "]"); every further level adds both nodes.
    {"subscripts", DeepestNesting(1, 2),
     [](int n) { return Repeat("a[", n) + "1" + Repeat("]", n); }},
    // x is a variable over its name; every asterisk adds a variable over it.
    {"indirect references", DeepestNesting(2, 1), [](int n) { return Repeat("*", n) + "x"; }},
    {"then-branches", DeepestNesting(1, 1),
     [](int n) { return Repeat("1 ? ", n) + "1" + Repeat(" : 0", n); }},
    {"else-branches", DeepestNesting(1, 1), [](int n) { return Repeat("0 ? 0 : ", n) + "1"; }},
    // A chain is parsed by a loop, so only the height of its tree bounds it.
    {"operator chains", kExprMaxTreeDepth, [](int n) { return "1" + Repeat(" * 1", n - 1); }},
};

const int kFarBeyond[] = {100000, 1000000};

class ExprDeepInput : public ::testing::Test {
protected:
    ExprDeepInput() {
        host.acceptAllVariableNames = true;
        // a[1] is 1, so every level of a[a[...]] reads a[1]; x names the variable "1", which is 1,
        // so every level of *...*x reads it too.
        host.variables["a[1]"] = 1;
        host.variables["x"] = std::string("1");
        host.variables["1"] = 1;
    }

    // Validates, evaluates, dumps and destroys text on the small stack. A trace only shows on
    // the thread that made it, hence label.
    void ExpectWorks(const std::string& label, const std::string& text) {
        parsetest::RunOnStack(parsetest::kSmallStack, [&] {
            SCOPED_TRACE(label);
            lvrutltest::ScopedReports reports;
            EXPECT_TRUE(parsetest::Validate(host, text, false).ok);
            const parsetest::ExactText exact(text);
            const char* cursor = exact.get();
            LVRUTL_EXPR* tree = nullptr;
            ASSERT_TRUE(LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree));
            exprtest::Tree owned(host, tree);

            LVRUTLExprValue* chain = nullptr;
            double value = 0.0;
            EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tree, &value, &chain));
            EXPECT_EQ(value, 1.0);
            LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
            EXPECT_TRUE(LVR::ExprEval(host.hooks(), host.ctx(), tree, nullptr, &type, &chain));
            LVR::ExprCleanup(&chain);
            EXPECT_GT(LVR::ExprDump(tree).GetLengthInByte(), 0);
            EXPECT_EQ(reports.reports().size(), 0u);
        });
    }

    // Validation fails with a report, building the tree or not, and leaves nothing behind.
    void ExpectRejected(const std::string& label, const std::string& text) {
        parsetest::RunOnStack(parsetest::kSmallStack, [&] {
            SCOPED_TRACE(label);
            for (const bool build : {true, false}) {
                SCOPED_TRACE(build ? "building" : "not building");
                lvrutltest::ScopedReports reports;
                EXPECT_FALSE(parsetest::Validate(host, text, build).ok);
                EXPECT_GT(reports.reports().size(), 0u);
            }
        });
        EXPECT_EQ(host.liveDataWords, 0);
    }

    ExprTestHost host;
};

TEST_F(ExprDeepInput, EveryFormJustInsideItsLimitWorksOnASmallStack) {
    for (const DeepForm& form : kForms)
        ExpectWorks(form.name, form.text(form.limit - 1));
}

TEST_F(ExprDeepInput, EveryFormPastItsLimitFailsCleanlyOnASmallStack) {
    for (const DeepForm& form : kForms) {
        ExpectRejected(std::string(form.name) + ", limit + 1", form.text(form.limit + 1));
        for (const int levels : kFarBeyond)
            ExpectRejected(form.name + (", " + std::to_string(levels)), form.text(levels));
    }
}

// Hosts may build trees of any height; evaluating one past the bound fails in both modes
// without exhausting the small stack, and releasing it needs no stack either.
TEST_F(ExprDeepInput, BuiltTreesPastTheBoundFailAndReleaseOnASmallStack) {
    for (const int levels : {kExprMaxTreeDepth + 1, 100000, 1000000}) {
        SCOPED_TRACE(levels);
        LVRUTL_EXPR* tree = exprtest::NegateOver(levels - 1, exprtest::Var("x"));
        parsetest::RunOnStack(parsetest::kSmallStack, [&] {
            SCOPED_TRACE(levels);
            lvrutltest::ScopedReports reports;
            LVRUTLExprValue* chain = nullptr;
            double value = 0.0;
            EXPECT_FALSE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tree, &value, &chain));
            EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree, &chain), LVRUTL_TYPE_UNSET);
            LVR::ExprCleanup(&chain);
            EXPECT_EQ(reports.reports().size(), 2u);
            LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
        });
        EXPECT_EQ(host.counts.variableEval, 0) << "nothing below the bound is evaluated";
        EXPECT_EQ(host.liveDataWords, 0);
    }
}

}  // namespace
