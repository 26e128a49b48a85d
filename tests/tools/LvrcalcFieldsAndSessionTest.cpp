// The parts of lvrcalc that are easier to pin down directly than through a run of the program:
// the typing of fields, the caret line, the progress text and the interactive commands.

#include "ExpressionCommand.h"
#include "FieldValue.h"
#include "ParsedExpression.h"
#include "ProgressLine.h"
#include "RecordHost.h"
#include "ReportCollector.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using LVR = LVRUTLExpression;
using ::testing::HasSubstr;

TEST(LvrcalcFieldValue, TextBecomesNullNumberOrString) {
    struct Case {
        const char* text;
        LVRUTL_EXPR_TYPE type;
        const char* stringForm;
    };
    const Case cases[] = {
        {"", LVRUTL_TYPE_NULL, ""},
        {" \t ", LVRUTL_TYPE_NULL, ""},
        {"42", LVRUTL_TYPE_INT, "42"},
        {"-7", LVRUTL_TYPE_INT, "-7"},
        {"+7", LVRUTL_TYPE_INT, "7"},
        {"007", LVRUTL_TYPE_INT, "7"},
        {" 12 ", LVRUTL_TYPE_INT, "12"},
        {"2147483647", LVRUTL_TYPE_INT, "2147483647"},
        {"2147483648", LVRUTL_TYPE_REAL, "2147483648"},  // beyond 32 bits: a real
        {"2.5", LVRUTL_TYPE_REAL, "2.5"},
        {".5", LVRUTL_TYPE_REAL, "0.5"},
        {"-1e3", LVRUTL_TYPE_REAL, "-1000"},
        {"3.", LVRUTL_TYPE_REAL, "3"},
        {"1e999", LVRUTL_TYPE_STRING, "1e999"},  // out of range: kept as written
        {"inf", LVRUTL_TYPE_STRING, "inf"},
        {"nan", LVRUTL_TYPE_STRING, "nan"},
        {"0x1A", LVRUTL_TYPE_STRING, "0x1A"},
        {"1,5", LVRUTL_TYPE_STRING, "1,5"},  // a decimal comma is no number, whatever the locale
        {"12 m", LVRUTL_TYPE_STRING, "12 m"},
        {"-", LVRUTL_TYPE_STRING, "-"},
        {" x ", LVRUTL_TYPE_STRING, " x "},
    };
    LVRUTLExprValue* chain = nullptr;
    LVRUTLExprValue* value = LVR::ExprValueNew(&chain);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        lvrcalc::StoreFieldValue(c.text, value);
        EXPECT_EQ(LVR::ExprValueType(value), c.type);
        EXPECT_STREQ(LVR::ExprValueString(value).ConvertToChar(), c.stringForm);
    }
    LVR::ExprValueDelete(value, &chain);
    LVR::ExprCleanup(&chain);
}

TEST(LvrcalcCaretLine, LinesUpUnderTheByteOffset) {
    EXPECT_EQ(lvrcalc::CaretLine("a + b", 4), "    ^");
    EXPECT_EQ(lvrcalc::CaretLine("a + b", 0), "^");
    EXPECT_EQ(lvrcalc::CaretLine("a\t+ b", 4), " \t  ^");  // a tab stays a tab
    // "é" is two bytes of UTF-8 but one column.
    EXPECT_EQ(lvrcalc::CaretLine("\xC3\xA9 + b", 5), "    ^");
}

TEST(LvrcalcProgressText, ShowsRowsPercentAndRate) {
    EXPECT_EQ(lvrcalc::ProgressText(5000, 400, 1000, 2.0), "5000 rows  40%  2500 rows/s");
    EXPECT_EQ(lvrcalc::ProgressText(5000, 400, 0, 2.0), "5000 rows  2500 rows/s");
    EXPECT_EQ(lvrcalc::ProgressText(10, 2000, 1000, 0.0), "10 rows  100%");
}

class LvrcalcInteractive : public ::testing::Test {
protected:
    int RunLine(const std::string& line) {
        out.str("");
        err.str("");
        return lvrcalc::RunInteractiveLine(host, reports, line, out, err);
    }

    lvrcalc::ReportCollector reports;
    lvrcalc::RecordHost host;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(LvrcalcInteractive, PrefixesChooseWhatIsShown) {
    LVR::ExprValueSetInt(host.AddVariable("x"), 3);
    struct Case {
        const char* line;
        const char* out;
    };
    const Case cases[] = {
        {"x * 2", "6\n"},               // an expression is evaluated
        {":dump x * 2", "mul(x,2)\n"},  // the canonical form
        {":type x", "int\n"},           // the type, from the variable's value
        {":type x / 2", "real\n"},      // and from the operator
        {"   ", ""},                    // a blank line does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RunLine(c.line), 0);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), "");
    }
    EXPECT_EQ(RunLine(":help"), 0);
    EXPECT_THAT(out.str(), HasSubstr(":dump EXPR"));
}

TEST_F(LvrcalcInteractive, MistakesAreReportedAndTheSessionGoesOn) {
    EXPECT_EQ(RunLine(":frobnicate 1"), 2);
    EXPECT_EQ(err.str(), "lvrcalc: unknown command :frobnicate (:help lists the commands)\n");
    EXPECT_EQ(RunLine(":dump"), 2);
    EXPECT_THAT(err.str(), HasSubstr("empty expression"));
    EXPECT_EQ(RunLine("1 +"), 2);
    EXPECT_THAT(err.str(), HasSubstr("syntax error"));
    EXPECT_EQ(RunLine("y"), 2);
    EXPECT_THAT(err.str(), HasSubstr("unknown variable \"y\""));
    // The name rejected before is not blamed for the next error.
    EXPECT_EQ(RunLine("(1"), 2);
    EXPECT_THAT(err.str(), ::testing::Not(HasSubstr("unknown variable")));
    EXPECT_EQ(RunLine("1 + 1"), 0);
    EXPECT_EQ(out.str(), "2\n");
}

// A computed name (indirect or subscripted) is looked up at every evaluation; one that names
// nothing fails, and says so.
TEST_F(LvrcalcInteractive, ComputedNamesAreLookedUpAtEveryEvaluation) {
    LVRUTLExprValue* which = host.AddVariable("which");
    LVR::ExprValueSetString(which, "grade");
    EXPECT_EQ(RunLine("*which"), 1);
    EXPECT_THAT(err.str(), HasSubstr("no variable grade"));
    LVR::ExprValueSetReal(host.AddVariable("grade"), 1.5);
    EXPECT_EQ(RunLine("*which"), 0);
    EXPECT_EQ(out.str(), "1.5\n");

    LVR::ExprValueSetInt(host.AddVariable("cu[2,1]"), 7);
    LVR::ExprValueSetInt(host.AddVariable("i"), 1);
    EXPECT_EQ(RunLine("cu[i + 1, i]"), 0);
    EXPECT_EQ(out.str(), "7\n");
    EXPECT_EQ(RunLine("cu[i, i]"), 1);
    EXPECT_THAT(err.str(), HasSubstr("no variable cu[1,1]"));
    // No variable at all is subscripted under this name: known when parsing.
    EXPECT_EQ(RunLine("au[i]"), 2);
    EXPECT_THAT(err.str(), HasSubstr("unknown variable \"au[]\""));
}

}  // namespace
