// The reason beside each report of a failed parse or evaluation: one case per failure point of
// the parser and the evaluator, with the reasons of all the reports it makes, in order.
#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/ParseOrFail.h"
#include "support/ScopedReports.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exprtest::Evaluate;
using exprtest::Tree;
using M = LVRUTLMessage;
using Reasons = std::vector<M::LVRMESSAGE_REASON>;

struct ReasonCase {
    const char* text;
    Reasons reasons;
};

class ExprFailureReasonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.UseStringHooks();
        host.variables["x"] = 2.0;
        host.functions["fails"] = {0, 0, LVRUTL_TYPE_REAL,
                                   [](ExprTestHost&, LVRUTL_EXPR*) { return std::nullopt; }};
    }
    void TearDown() override { LVRUTLExpression::ExprCleanup(&chain); }

    // The reasons of the reports of a failed evaluation of tree.
    Reasons EvaluationReasons(LVRUTL_EXPR* root) {
        const Tree tree(host, root);
        const lvrutltest::ScopedReports reports;
        EXPECT_FALSE(Evaluate(host, tree.get(), &chain).ok);
        return reports.Reasons();
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
};

TEST_F(ExprFailureReasonsTest, EachEvaluationFailureHasItsReason) {
    const std::vector<ReasonCase> cases = {
        {"x / 0", {M::LVRMESSAGE_REASON_DIVISION_BY_ZERO}},
        {"x % 0", {M::LVRMESSAGE_REASON_DIVISION_BY_ZERO}},
        {"sqrt(-x)", {M::LVRMESSAGE_REASON_MATH_DOMAIN}},
        {"asin(x)", {M::LVRMESSAGE_REASON_MATH_DOMAIN}},
        {"log(0)", {M::LVRMESSAGE_REASON_MATH_RANGE}},
        {"exp(1000 * x)", {M::LVRMESSAGE_REASON_MATH_RANGE}},
        {"10 ** 400", {M::LVRMESSAGE_REASON_MATH_RANGE}},
        {"nosuch + 1", {M::LVRMESSAGE_REASON_UNKNOWN_VARIABLE}},
        {"format(x, 20000, 2)", {M::LVRMESSAGE_REASON_ARGUMENT_OUT_OF_RANGE}},
        {"julian_to_date(-1)", {M::LVRMESSAGE_REASON_ARGUMENT_OUT_OF_RANGE}},
        {"date_to_julian(\"no date\")",
         {M::LVRMESSAGE_REASON_ARGUMENT_OUT_OF_RANGE, M::LVRMESSAGE_REASON_ARGUMENT_OUT_OF_RANGE}},
        {"sprintf(\"%d\", x)", {M::LVRMESSAGE_REASON_BAD_FORMAT}},
        {"fails()", {M::LVRMESSAGE_REASON_FUNCTION_FAILED}},
        // Only the node where the failure arises reports.
        {"1 + max(2, sqrt(-1))", {M::LVRMESSAGE_REASON_MATH_DOMAIN}},
    };
    host.acceptAllVariableNames = true;
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EvaluationReasons(lvrutltest::ParseOrFail(host, c.text)), c.reasons);
    }
}

TEST_F(ExprFailureReasonsTest, TreesTheParserNeverBuildsFailAsMalformedOrUnavailable) {
    using namespace exprtest;
    EXPECT_EQ(EvaluationReasons(RawNode(82, {Int(1)})),
              Reasons{M::LVRMESSAGE_REASON_MALFORMED_TREE});
    EXPECT_EQ(EvaluationReasons(Node(LVRUTL_OP_SQRT, {Int(1), Int(2)})),
              Reasons{M::LVRMESSAGE_REASON_MALFORMED_TREE});
    EXPECT_EQ(EvaluationReasons(Product("p", {})),
              Reasons{M::LVRMESSAGE_REASON_FUNCTION_UNAVAILABLE});
    EXPECT_EQ(EvaluationReasons(NegateOver(300, Int(1))), Reasons{M::LVRMESSAGE_REASON_TOO_DEEP});

    LVRUTL_EXPR* call = Ext("answer");
    const lvrutltest::ScopedReports reports;
    EXPECT_FALSE(LVRUTLExpression::ExprEval(nullptr, nullptr, call, nullptr, nullptr, &chain));
    EXPECT_EQ(reports.Reasons(), Reasons{M::LVRMESSAGE_REASON_FUNCTION_UNAVAILABLE});
    LVRUTLExpression::ExprDestroy(nullptr, nullptr, call);
}

TEST_F(ExprFailureReasonsTest, ParseReportsTellSyntaxLiteralsDepthAndTheCaretApart) {
    struct ParseCase {
        const char* text;
        bool parses;
        Reasons reasons;
    };
    const std::vector<ParseCase> cases = {
        {"1 +", false, {M::LVRMESSAGE_REASON_SYNTAX}},
        {"\"abc", false, {M::LVRMESSAGE_REASON_MALFORMED_LITERAL, M::LVRMESSAGE_REASON_SYNTAX}},
        {"x ^ 1", true, {M::LVRMESSAGE_REASON_CARET_IS_XOR}},
        {"nosuch(x)", false, {M::LVRMESSAGE_REASON_UNKNOWN_FUNCTION, M::LVRMESSAGE_REASON_SYNTAX}},
        {"1 + rejected",
         false,
         {M::LVRMESSAGE_REASON_UNKNOWN_VARIABLE, M::LVRMESSAGE_REASON_SYNTAX}},
    };
    host.extraVariableNames = {"x"};
    host.hooks()->WarnBitXorCaret = true;
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const lvrutltest::ScopedReports reports;
        const char* cursor = c.text;
        LVRUTL_EXPR* tree = nullptr;
        EXPECT_EQ(LVRUTLExpression::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree),
                  c.parses);
        LVRUTLExpression::ExprDestroy(host.hooks(), host.ctx(), tree);
        EXPECT_EQ(reports.Reasons(), c.reasons);
    }

    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    const lvrutltest::ScopedReports reports;
    const char* cursor = deep.c_str();
    LVRUTL_EXPR* tree = nullptr;
    EXPECT_FALSE(LVRUTLExpression::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree));
    LVRUTLExpression::ExprDestroy(host.hooks(), host.ctx(), tree);
    ASSERT_FALSE(reports.reports.empty());
    EXPECT_EQ(reports.reports.front().reason, M::LVRMESSAGE_REASON_TOO_DEEP);
}

}  // namespace
