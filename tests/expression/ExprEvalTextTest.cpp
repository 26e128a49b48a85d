/*
 * Runs formula text through the parser and the evaluator together and checks what comes out. Each
 * row is parsed by ParseOrFail into a Tree and evaluated with the fixture's host; one table
 * compares type and value, the other expects failure and compares the error reports. All rows of a
 * test share one host and one chain, so host counters add up over the table.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/ParseOrFail.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lvrutltest::ParseOrFail;
using LVR = LVRUTLExpression;
using exprtest::Evaluate;
using exprtest::Tree;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A bare char pointer can convert to bool, which ExprTestValue also holds, so S turns expected
// text into a std::string first.
std::string S(const char* text) {
    return text;
}

// Formulas as hosts write them: the operator symbols and words reach the intended codes, and the
// values, types and failures are those of the operators.
class ExprEvalText : public ::testing::Test {
protected:
    ExprEvalText() {
        host.variables["x"] = 2;
        host.variables["y"] = 3.5;
        // The leading blank matters: the row \"s == 5\" expects this text to compare as the number
        // 5.
        host.variables["s"] = std::string(" 5");
        host.variables["nothing"] = std::monostate();
    }
    // The body of the destructor runs before the members go, so the chain is released while host
    // still exists.
    ~ExprEvalText() override { LVR::ExprCleanup(&chain); }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
};

TEST_F(ExprEvalText, Values) {
    // Some rows fix a choice between readings. 2 ** 3 ** 2 groups from the right, 2 ** 9 = 512. -8
    // >> 1 shifts in a zero bit: 4294967288 / 2 = 2147483644. A negative count turns a shift
    // around, so shiftl(16, -2) is 16 >> 2 = 4. \"10 lt 9\" is true because lt compares text, and
    // \"1\" sorts before \"9\".
    const struct {
        const char* text;
        // For a conditional the type depends on both branches, not just the chosen one: 1 ? 2 :
        // 3.5 yields 2 as REAL, and iif(1, 2, \"x\") yields the text \"2\".
        LVRUTL_EXPR_TYPE type;
        ExprTestValue value;
    } cases[] = {
        {"1 + 2", LVRUTL_TYPE_REAL, 3.0},
        {"x * y - 1", LVRUTL_TYPE_REAL, 6.0},
        {"7 / 2", LVRUTL_TYPE_REAL, 3.5},
        {"-7 % 3", LVRUTL_TYPE_REAL, -1.0},
        {"2 ** 3 ** 2", LVRUTL_TYPE_REAL, 512.0},
        {"\"2\" * \"3\"", LVRUTL_TYPE_REAL, 6.0},
        {"\"abc\" + 1", LVRUTL_TYPE_REAL, 1.0},
        {"-(5)", LVRUTL_TYPE_REAL, -5.0},
        {"~0", LVRUTL_TYPE_INT, -1},
        {"!0", LVRUTL_TYPE_BOOL, true},
        {"!\"false\"", LVRUTL_TYPE_BOOL, true},
        {"!\"no\"", LVRUTL_TYPE_BOOL, false},
        {"1 . 2.5 . \"z\"", LVRUTL_TYPE_STRING, S("12.5z")},
        {"\"a\" cat nothing cat 1 < 2", LVRUTL_TYPE_BOOL, false},
        {"1 << 31", LVRUTL_TYPE_INT, -2147483647 - 1},
        {"-8 >> 1", LVRUTL_TYPE_INT, 2147483644},
        {"shiftl(16, -2)", LVRUTL_TYPE_INT, 4},
        {"3 & 5 | 8", LVRUTL_TYPE_INT, 9},
        {"3 ^ 5", LVRUTL_TYPE_INT, 6},
        {"2 == 2.0", LVRUTL_TYPE_BOOL, true},
        {"\"2\" = \"2.0\"", LVRUTL_TYPE_BOOL, true},
        {"\"2\" eq \"2.0\"", LVRUTL_TYPE_BOOL, false},
        {"s == 5", LVRUTL_TYPE_BOOL, true},
        {"1 <> 2", LVRUTL_TYPE_BOOL, true},
        {"\"10\" < 9", LVRUTL_TYPE_BOOL, false},
        {"10 lt 9", LVRUTL_TYPE_BOOL, true},
        {"\"B\" < \"a\"", LVRUTL_TYPE_BOOL, true},
        {"\"\" == 0", LVRUTL_TYPE_BOOL, true},
        {"2 <=> \"2\"", LVRUTL_TYPE_INT, 0},
        {"\"10\" cmp \"9\"", LVRUTL_TYPE_INT, -1},
        {"strcmp_nc(\"ABC\", \"abd\")", LVRUTL_TYPE_INT, -1},
        {"0 && answer()", LVRUTL_TYPE_BOOL, false},
        {"1 || answer()", LVRUTL_TYPE_BOOL, true},
        {"0 ^^ answer()", LVRUTL_TYPE_BOOL, true},
        {"x > 1 and y < 3 or x", LVRUTL_TYPE_BOOL, true},
        {"1 ? 2 : 3.5", LVRUTL_TYPE_REAL, 2.0},
        {"0 ? 2 : \"x\"", LVRUTL_TYPE_STRING, S("x")},
        {"iif(1, 2, \"x\")", LVRUTL_TYPE_STRING, S("2")},
        {"ifexpr(1, 1 < 2, 5)", LVRUTL_TYPE_STRING, S("true")},
        {"x ? 1 : 2", LVRUTL_TYPE_INT, 1},
        {"1 ? 2 : 1 / 0", LVRUTL_TYPE_REAL, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree(host, ParseOrFail(host, c.text));
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.type, c.type);
        EXPECT_EQ(got.value, c.value);
        // The type query must agree with the real evaluation, even for \"1 ? 2 : 1 / 0\", where
        // one branch would fail if it ran.
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), c.type);
    }
    // The count spans the whole table: 0 && and 1 || skip answer(), 0 ^^ calls it once, and the
    // type queries add nothing. Another row that calls answer() changes this number.
    EXPECT_EQ(host.counts.externalFunctionEval, 1) << "only the exclusive or needs the call";
}

TEST_F(ExprEvalText, Failures) {
    const struct {
        const char* text;
        // {\"\"} expects one error report with an empty subject, while {} expects a failure
        // without an error report.
        std::vector<std::string> subjects;
    } cases[] = {
        {"1 / 0", {""}},         {"1 % 0", {""}},         {"1 / -0.0", {""}},
        {"x / (y - 3.5)", {""}}, {"1e308 ** 2", {"POW"}}, {"(-8) ** 0.5", {"POW"}},
        {"1 && 1 / 0", {""}},    {"1 / 0 ? 1 : 2", {""}}, {"0 ? 1 : 1 % 0", {""}},
        {"1 + undefined", {}},
    };
    // The parser has to accept the name although the host holds no value for it, so that the
    // failure comes from the evaluation.
    host.extraVariableNames.push_back("undefined");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree(host, ParseOrFail(host, c.text));
        // Opened after the parse, so that the subjects are those of the evaluation alone.
        const lvrutltest::ScopedReports reports;
        double r = 0.0;
        EXPECT_FALSE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tree.get(), &r, &chain));
        EXPECT_THAT(reports.ErrorSubjects(), ElementsAreArray(c.subjects));
    }
}

}  // namespace
