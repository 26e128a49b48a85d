// The reason beside each report of a failed parse or evaluation: one case per failure point of
// the parser and the evaluator, with the reasons of all the reports it makes, in order.
#include "ExprEvalTestSupport.h"
#include "ExprParseTestSupport.h"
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

// Reasons are compared as whole vectors, so a missing, extra or reordered report fails the case.
struct ReasonCase {
    const char* text;
    Reasons reasons;
};

// Gives each test its own host and chain, with a variable x and a function that fails when called.
// Settings that a test changes on the host, such as the accepted names, do not carry over to the
// next one.
class ExprFailureReasonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.UseStringHooks();
        host.variables["x"] = 2.0;
        // The function is known to the parser, so fails() parses; the nullopt makes it fail when
        // it is evaluated.
        host.functions["fails"] = {0, 0, LVRUTL_TYPE_REAL,
                                   [](ExprTestHost&, LVRUTL_EXPR*) { return std::nullopt; }};
    }
    void TearDown() override { LVRUTLExpression::ExprCleanup(&chain); }

    // The reasons of the reports of a failed evaluation of tree.
    Reasons EvaluationReasons(LVRUTL_EXPR* root) {
        // Takes ownership of root, so callers pass a fresh tree and must not destroy it. The
        // reasons are copied out before reports and then tree are destroyed.
        const Tree tree(host, root);
        const lvrutltest::ScopedReports reports;
        EXPECT_FALSE(Evaluate(host, tree.get(), &chain).ok);
        return reports.Reasons();
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
};

TEST_F(ExprFailureReasonsTest, EachEvaluationFailureHasItsReason) {
    // With x = 2, sqrt(-x) and asin(x) lie outside the functions' domains, while exp(1000 * x) is
    // e to the 2000th and, like 10 ** 400, exceeds the largest double, about 1.8e308. log(0)
    // counts as a range failure, not a domain one. date_to_julian makes two reports for its one
    // bad argument, hence the repeated reason.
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
    // Lets \"nosuch + 1\" through the parser, so that the missing variable is found by the
    // evaluation.
    host.acceptAllVariableNames = true;
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The argument is parsed before EvaluationReasons opens its ScopedReports, so reports of
        // the parse stay out of the comparison.
        EXPECT_EQ(EvaluationReasons(lvrutltest::ParseOrFail(host, c.text)), c.reasons);
    }
}

TEST_F(ExprFailureReasonsTest, TreesTheParserNeverBuildsFailAsMalformedOrUnavailable) {
    using namespace exprtest;
    EXPECT_EQ(EvaluationReasons(RawNode(82, {Int(1)})),
              Reasons{M::LVRMESSAGE_REASON_MALFORMED_TREE});
    // A square root takes one operand; the second makes the node malformed.
    EXPECT_EQ(EvaluationReasons(Node(LVRUTL_OP_SQRT, {Int(1), Int(2)})),
              Reasons{M::LVRMESSAGE_REASON_MALFORMED_TREE});
    EXPECT_EQ(EvaluationReasons(Product("p", {})),
              Reasons{M::LVRMESSAGE_REASON_FUNCTION_UNAVAILABLE});
    // 300 negations pass the limit of 200 levels. The single reason also shows that the enclosing
    // nodes add no reports of their own as the failure travels up.
    EXPECT_EQ(EvaluationReasons(NegateOver(300, Int(1))), Reasons{M::LVRMESSAGE_REASON_TOO_DEEP});

    // Kept out of a Tree, which would destroy it with the host's hooks; this case runs without
    // hooks from start to end.
    LVRUTL_EXPR* call = Ext("answer");
    const lvrutltest::ScopedReports reports;
    // Without hooks nothing can carry out the call to answer, so it is unavailable rather than
    // failed. The result and type outputs are null as well.
    EXPECT_FALSE(LVRUTLExpression::ExprEval(nullptr, nullptr, call, nullptr, nullptr, &chain));
    EXPECT_EQ(reports.Reasons(), Reasons{M::LVRMESSAGE_REASON_FUNCTION_UNAVAILABLE});
    // The checks above are EXPECTs, which carry on after a mismatch, so this release is still
    // reached.
    LVRUTLExpression::ExprDestroy(nullptr, nullptr, call);
}

TEST_F(ExprFailureReasonsTest, ParseReportsTellSyntaxLiteralsDepthAndTheCaretApart) {
    struct ParseCase {
        const char* text;
        // Kept apart from reasons because a report does not imply failure: \"x ^ 1\" parses and
        // still reports.
        bool parses;
        Reasons reasons;
    };
    // Marks a report that only follows from an earlier one; in the rows below it comes second,
    // after the actual cause.
    constexpr auto kFollowUp = M::LVRMESSAGE_REASON_FOLLOW_UP;
    const std::vector<ParseCase> cases = {
        {"1 +", false, {M::LVRMESSAGE_REASON_SYNTAX}},
        {"(1 +", false, {M::LVRMESSAGE_REASON_SYNTAX, kFollowUp}},
        {"\"abc", false, {M::LVRMESSAGE_REASON_MALFORMED_LITERAL, kFollowUp}},
        {"x ^ 1", true, {M::LVRMESSAGE_REASON_CARET_IS_XOR}},
        {"nosuch(x)", false, {M::LVRMESSAGE_REASON_UNKNOWN_FUNCTION, kFollowUp}},
        {"1 + rejected", false, {M::LVRMESSAGE_REASON_UNKNOWN_VARIABLE, kFollowUp}},
        // A call or a parenthesis left open says so, and not that the count is wrong.
        {"max(x, 0", false, {M::LVRMESSAGE_REASON_MISSING_PARENTHESIS, kFollowUp}},
        {"max(x 0)", false, {M::LVRMESSAGE_REASON_MISSING_PARENTHESIS, kFollowUp}},
        {"(x + 1", false, {M::LVRMESSAGE_REASON_MISSING_PARENTHESIS, kFollowUp}},
        {"max()", false, {M::LVRMESSAGE_REASON_ARGUMENT_COUNT, kFollowUp}},
        {"sqrt(1, 2)", false, {M::LVRMESSAGE_REASON_ARGUMENT_COUNT, kFollowUp}},
        {"max(x,)", false, {M::LVRMESSAGE_REASON_SYNTAX, kFollowUp}},
    };
    // acceptAllVariableNames is not set here, unlike in the evaluation test, so \"1 + rejected\"
    // already fails in the parser.
    host.extraVariableNames = {"x"};
    // Asks for the caret report that the \"x ^ 1\" row expects.
    host.hooks()->WarnBitXorCaret = true;
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const lvrutltest::ScopedReports reports;
        // ExprValidate takes the address of the pointer, and c is const, so it works on a copy.
        const char* cursor = c.text;
        LVRUTL_EXPR* tree = nullptr;
        EXPECT_EQ(LVRUTLExpression::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree),
                  c.parses);
        // Called for failed parses too, so whatever ExprValidate left in tree is released.
        LVRUTLExpression::ExprDestroy(host.hooks(), host.ctx(), tree);
        EXPECT_EQ(reports.Reasons(), c.reasons);
    }

    // Past the limits the first report says so, and all that follow only say where it surfaced.
    const std::vector<std::string> deep = {
        parsetest::Repeat("(", 250) + "1" + parsetest::Repeat(")", 250),
        parsetest::Repeat("-", 250) + "1",
        parsetest::Repeat("1 || 1 ^^ 1 && 1 | 1 & 1 == 1 < 1 << 1 + 1 * (", 25) + "1" +
            parsetest::Repeat(")", 25),
    };
    // The first two texts nest 250 parentheses and 250 minus signs. The third has just 25
    // parentheses but ten operators a round, 25 * 10 = 250 in all, so it checks that depth through
    // operators counts towards the limit of 200.
    for (const std::string& text : deep) {
        // Cut to 60 characters to keep failure messages readable; the first text alone is 250 + 1
        // + 250 = 501 long.
        SCOPED_TRACE(text.substr(0, 60));
        const lvrutltest::ScopedReports reports;
        const char* cursor = text.c_str();
        LVRUTL_EXPR* tree = nullptr;
        EXPECT_FALSE(LVRUTLExpression::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree));
        LVRUTLExpression::ExprDestroy(host.hooks(), host.ctx(), tree);
        const Reasons reasons = reports.Reasons();
        // An ASSERT, since front() on an empty vector is undefined. It comes after ExprDestroy, so
        // leaving the test here leaks no tree.
        ASSERT_FALSE(reasons.empty());
        EXPECT_EQ(reasons.front(), M::LVRMESSAGE_REASON_TOO_DEEP);
        for (std::size_t i = 1; i < reasons.size(); ++i)
            EXPECT_EQ(reasons[i], kFollowUp) << "report " << i;
    }
    // The message spells out the limit, so a change of the limit must change this text too.
    EXPECT_STREQ(M::ReasonText(M::LVRMESSAGE_REASON_TOO_DEEP),
                 "nested deeper than the limit of 200 levels");
}

}  // namespace
