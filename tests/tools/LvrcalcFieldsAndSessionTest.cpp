// The parts of lvrcalc that are easier to pin down directly than through a run of the program:
// the typing of fields, the caret line, the progress text and the interactive commands.

#include "CsvJob.h"
#include "ExpressionCommand.h"
#include "fields/FieldValue.h"
#include "fields/NumberText.h"
#include "output/OutputFile.h"
#include "output/ProgressLine.h"
#include "steps/ParsedExpression.h"
#include "steps/RecordHost.h"
#include "steps/ReportCollector.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

namespace {

using LVR = LVRUTLExpression;
using ::testing::HasSubstr;

// A field is a number only when writing the number back gives its text, so that a copied field
// comes out as it went in; other numeric text stays a string.
TEST(LvrcalcFieldValue, TypingKeepsTheText) {
    using lvrcalc::FieldKind;
    // The kind and the type are checked apart because they can disagree: with a decimal comma
    // "2,820" becomes a real, yet its kind is NumericText since 2.82 does not write back as
    // "2,820".
    struct Case {
        const char* text;
        bool decimalComma;
        LVRUTL_EXPR_TYPE type;
        FieldKind kind;
        // The text of the stored value, not of the field: the comma field "2,82" reads back as
        // "2.82", with a point.
        const char* stringForm;
    };
    // The rows sit on the edges of the rule. 2147483647 is the largest 32-bit int, so 2147483648
    // turns real. "-0" is real because an int has no negative zero. "12345678901234567890" has
    // more digits than a double keeps, so it stays a string. "1e999" overflows a double and counts
    // as plain text, not as numeric text.
    const Case cases[] = {
        {"42", false, LVRUTL_TYPE_INT, FieldKind::Number, "42"},
        {"-7", false, LVRUTL_TYPE_INT, FieldKind::Number, "-7"},
        {"2147483647", false, LVRUTL_TYPE_INT, FieldKind::Number, "2147483647"},
        {"2147483648", false, LVRUTL_TYPE_REAL, FieldKind::Number, "2147483648"},
        {"2.5", false, LVRUTL_TYPE_REAL, FieldKind::Number, "2.5"},
        {"0.125", false, LVRUTL_TYPE_REAL, FieldKind::Number, "0.125"},
        {"-0", false, LVRUTL_TYPE_REAL, FieldKind::Number, "-0"},
        {"000123", false, LVRUTL_TYPE_STRING, FieldKind::NumericText, "000123"},
        {"0042", false, LVRUTL_TYPE_STRING, FieldKind::NumericText, "0042"},
        {"07E3", false, LVRUTL_TYPE_STRING, FieldKind::NumericText, "07E3"},
        {"+1.", false, LVRUTL_TYPE_STRING, FieldKind::NumericText, "+1."},
        {"2.50", false, LVRUTL_TYPE_STRING, FieldKind::NumericText, "2.50"},
        {" 3 ", false, LVRUTL_TYPE_STRING, FieldKind::NumericText, " 3 "},
        {"12345678901234567890", false, LVRUTL_TYPE_STRING, FieldKind::NumericText,
         "12345678901234567890"},
        {"1e999", false, LVRUTL_TYPE_STRING, FieldKind::Text, "1e999"},
        {"inf", false, LVRUTL_TYPE_STRING, FieldKind::Text, "inf"},
        {"0x1A", false, LVRUTL_TYPE_STRING, FieldKind::Text, "0x1A"},
        {"2,82", false, LVRUTL_TYPE_STRING, FieldKind::Text, "2,82"},
        {"<0.01x", false, LVRUTL_TYPE_STRING, FieldKind::Text, "<0.01x"},
        {" ", false, LVRUTL_TYPE_STRING, FieldKind::Text, " "},
        {"2,82", true, LVRUTL_TYPE_REAL, FieldKind::Number, "2.82"},
        {"2,820", true, LVRUTL_TYPE_REAL, FieldKind::NumericText, "2.82"},
        {"7", true, LVRUTL_TYPE_INT, FieldKind::Number, "7"},
        {"abc", true, LVRUTL_TYPE_STRING, FieldKind::Text, "abc"},
    };
    // One value serves all rows, so each store must fully replace the type and content that the
    // row before left behind.
    LVRUTLExprValue* chain = nullptr;
    LVRUTLExprValue* value = LVR::ExprValueNew(&chain);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"" + (c.decimalComma ? " with a comma" : ""));
        lvrcalc::FieldTyping typing;
        typing.decimalComma = c.decimalComma;
        // The false says that the column is not known to hold numbers; the next test covers both
        // settings.
        EXPECT_EQ(lvrcalc::StoreFieldValue(c.text, typing, false, value), c.kind);
        EXPECT_EQ(LVR::ExprValueType(value), c.type);
        EXPECT_STREQ(LVR::ExprValueString(value).ConvertToChar(), c.stringForm);
    }
    // The value is taken off the chain before the cleanup of what the chain still holds; chain is
    // passed by address in both calls because they may change its head.
    LVR::ExprValueDelete(value, &chain);
    LVR::ExprCleanup(&chain);
}

// Empty fields, --null texts and text in a column of numbers are missing (a NaN), limits read
// as --bdl and --odl say; with --missing-as-zero missing fields are null and text stays text.
TEST(LvrcalcFieldValue, MissingValuesAndLimits) {
    using lvrcalc::FieldKind;
    using lvrcalc::LimitReading;
    // A row pairs the field and its column with one way of reading limits. The kind tells what the
    // text looked like, the type and string form what was stored: "-" in a column of numbers is of
    // kind Text but stored as a missing real.
    struct Case {
        const char* text;
        bool numbersColumn;
        bool missingAsZero;
        LimitReading reading;  // for both limits
        FieldKind kind;
        LVRUTL_EXPR_TYPE type;   // for a value that is not missing
        // A null pointer and "" differ here: the first expects a NaN, whose text is not compared,
        // the second a null value that writes as nothing.
        const char* stringForm;  // null: missing
    };
    constexpr LimitReading kMissing = LimitReading::Missing;
    // Half turns "<0.01" into 0.01 / 2 = 0.005, Zero into 0 and Value into 0.01. A "<" without a
    // number is no limit, so it is plain text. With missingAsZero a limit read as Missing stays
    // the string "<0.01", but Half still gives 0.005.
    const Case cases[] = {
        {"", false, false, kMissing, FieldKind::Missing, LVRUTL_TYPE_REAL, nullptr},
        {"n/a", false, false, kMissing, FieldKind::Missing, LVRUTL_TYPE_REAL, nullptr},  // --null
        {"-", true, false, kMissing, FieldKind::Text, LVRUTL_TYPE_REAL, nullptr},
        {"-", false, false, kMissing, FieldKind::Text, LVRUTL_TYPE_STRING, "-"},
        {"2.50", true, false, kMissing, FieldKind::NumericText, LVRUTL_TYPE_STRING, "2.50"},
        {"<0.01", false, false, kMissing, FieldKind::BelowLimit, LVRUTL_TYPE_REAL, nullptr},
        {"<0.01", true, false, LimitReading::Half, FieldKind::BelowLimit, LVRUTL_TYPE_REAL,
         "0.005"},
        {"< 0.01", true, false, LimitReading::Zero, FieldKind::BelowLimit, LVRUTL_TYPE_REAL, "0"},
        {"<0.01", true, false, LimitReading::Value, FieldKind::BelowLimit, LVRUTL_TYPE_REAL,
         "0.01"},
        {">10", true, false, kMissing, FieldKind::OverLimit, LVRUTL_TYPE_REAL, nullptr},
        {">10", true, false, LimitReading::Value, FieldKind::OverLimit, LVRUTL_TYPE_REAL, "10"},
        {"<", true, false, LimitReading::Value, FieldKind::Text, LVRUTL_TYPE_REAL, nullptr},
        {"", true, true, kMissing, FieldKind::Missing, LVRUTL_TYPE_NULL, ""},
        {"-", true, true, kMissing, FieldKind::Text, LVRUTL_TYPE_STRING, "-"},
        {"<0.01", true, true, kMissing, FieldKind::Text, LVRUTL_TYPE_STRING, "<0.01"},
        {"<0.01", true, true, LimitReading::Half, FieldKind::BelowLimit, LVRUTL_TYPE_REAL, "0.005"},
    };
    LVRUTLExprValue* chain = nullptr;
    LVRUTLExprValue* value = LVR::ExprValueNew(&chain);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"" + (c.numbersColumn ? " of numbers" : "") +
                     (c.missingAsZero ? " as zero" : ""));
        lvrcalc::FieldTyping typing;
        typing.nulls = {"n/a"};
        typing.missingAsZero = c.missingAsZero;
        typing.belowLimit = c.reading;
        typing.overLimit = c.reading;
        EXPECT_EQ(lvrcalc::StoreFieldValue(c.text, typing, c.numbersColumn, value), c.kind);
        // This holds for missing rows too: a NaN is a real, so they list LVRUTL_TYPE_REAL.
        EXPECT_EQ(LVR::ExprValueType(value), c.type);
        // A null, missing too, writes as the empty text.
        EXPECT_EQ(lvrcalc::IsMissing(value), c.stringForm == nullptr || c.type == LVRUTL_TYPE_NULL);
        if (c.stringForm != nullptr) {
            EXPECT_STREQ(LVR::ExprValueString(value).ConvertToChar(), c.stringForm);
        }
    }
    LVR::ExprValueDelete(value, &chain);
    LVR::ExprCleanup(&chain);
}

TEST(LvrcalcValueText, RealsShortestOrByFormat) {
    EXPECT_EQ(lvrcalc::ShortestRealText(0.684, false), "0.684");
    EXPECT_EQ(lvrcalc::ShortestRealText(0.1 + 0.2, false), "0.30000000000000004");
    EXPECT_EQ(lvrcalc::ShortestRealText(2.5, true), "2,5");
    EXPECT_EQ(lvrcalc::ValueText::WithFormat("%.3f", false)->Real(2.0 / 3.0), "0.667");
    // The text 1.23e+03 already fills the width of 8, so no padding appears; %% gives one percent
    // sign, and only the decimal point becomes a comma.
    EXPECT_EQ(lvrcalc::ValueText::WithFormat("%8.2e%%", true)->Real(1234.5), "1,23e+03%");
    // Width and precision at the limit of 1074 are still accepted: one digit, the point and 1074
    // decimals make 1076 characters, more than the width, so nothing is padded.
    EXPECT_EQ(lvrcalc::ValueText::WithFormat("%1074.1074f", false)->Real(1).size(), 1076u);
    // A format needs exactly one conversion, and that of a real. The long numbers check that the
    // limit holds for values just over it, for one that still fits an int (2147483647), for one
    // that does not (2147483648) and for one beyond 64 bits.
    for (const char* bad : {"%d", "%s", "%f %f", "x", "%.3f%n", "%*f", "%1075f", "%.1075e",
                            "%2147483648f", "%.2147483647f", "%99999999999999999999g"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(lvrcalc::ValueText::WithFormat(bad, false));
    }
}

// The leading dot and ".lvrcalc-XXXXXX" add 16 characters, so a name of 255 would grow to 271 and
// has to be shortened to fit. The limit applies to the file name alone; the directory "/data/" is
// not counted.
TEST(LvrcalcTemporaryName, StaysWithinTheNameLimit) {
    const std::string longName(255, 'n');
    const std::string pattern = lvrcalc::TemporaryPattern("/data/" + longName, 255);
    EXPECT_EQ(pattern.size() - std::string("/data/").size(), 255u);
    // mkstemp requires the six X at the very end of the pattern, so shortening must not touch
    // them.
    EXPECT_EQ(pattern.rfind("XXXXXX"), pattern.size() - 6);
    EXPECT_EQ(lvrcalc::TemporaryPattern("out.csv", 255), ".out.csv.lvrcalc-XXXXXX");
}

// However many threads are asked for or hinted at, a run starts no more than the processors.
TEST(LvrcalcWorkerCount, NeverMoreThanTheProcessors) {
    // hardware_concurrency may return 0 when the count is unknown; one worker is then the least
    // that can run.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    setenv("LVR_PROC_COUNT_OVERRIDE", "100000", 1);
    // Zero asks for no particular number, which leaves the choice to the hint in the environment.
    EXPECT_EQ(lvrcalc::WorkerCount(0), processors);
    // The environment belongs to the whole process: left set, the hint would reach the calls below
    // and later tests.
    unsetenv("LVR_PROC_COUNT_OVERRIDE");
    EXPECT_EQ(lvrcalc::WorkerCount(1024), processors);
    EXPECT_EQ(lvrcalc::WorkerCount(1), 1u);
}

// The offset counts bytes from 0, and the line holds one blank per column before the caret: offset
// 4 in "a + b" is the b, under four blanks.
TEST(LvrcalcCaretLine, LinesUpUnderTheByteOffset) {
    EXPECT_EQ(lvrcalc::CaretLine("a + b", 4), "    ^");
    EXPECT_EQ(lvrcalc::CaretLine("a + b", 0), "^");
    EXPECT_EQ(lvrcalc::CaretLine("a\t+ b", 4), " \t  ^");  // a tab stays a tab
    // "é" is two bytes of UTF-8 but one column.
    EXPECT_EQ(lvrcalc::CaretLine("\xC3\xA9 + b", 5), "    ^");
}

// 400 of 1000 is 40%, and 5000 rows in 2.0 seconds are 2500 rows/s. A total of 0 means unknown and
// drops the percentage, a time of 0 drops the rate, and 2000 of 1000 is capped at 100%.
TEST(LvrcalcProgressText, ShowsRowsPercentAndRate) {
    EXPECT_EQ(lvrcalc::ProgressText(5000, 400, 1000, 2.0), "5000 rows  40%  2500 rows/s");
    EXPECT_EQ(lvrcalc::ProgressText(5000, 400, 0, 2.0), "5000 rows  2500 rows/s");
    EXPECT_EQ(lvrcalc::ProgressText(10, 2000, 1000, 0.0), "10 rows  100%");
}

// Plays a session line by line. The host and the reports live through all lines of one test, so
// variables stay defined between them, while GoogleTest builds a fresh fixture for the next test.
class LvrcalcInteractive : public ::testing::Test {
protected:
    // Empties both streams first, so that out and err hold what the last line wrote and nothing
    // older. Returns the status of the line: 0 for success, 1 when evaluation fails, 2 when the
    // line cannot be parsed or its command is unknown.
    int RunLine(const std::string& line) {
        out.str("");
        err.str("");
        return lvrcalc::RunInteractiveLine(host, reports, line, {}, out, err);
    }

    lvrcalc::ReportCollector reports;
    lvrcalc::RecordHost host;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(LvrcalcInteractive, PrefixesChooseWhatIsShown) {
    // AddVariable returns the variable's value, which the caller then fills in.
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
    EXPECT_EQ(RunLine(":vars"), 0);
    EXPECT_EQ(out.str(), "x = 3 (int)\n");
    // Quitting takes the whole line, blanks around it aside; "quit + 1" is an expression like any
    // other.
    EXPECT_TRUE(lvrcalc::IsQuit(" quit "));
    EXPECT_TRUE(lvrcalc::IsQuit("exit"));
    EXPECT_FALSE(lvrcalc::IsQuit("quit + 1"));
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
    // After five rejected lines a good one must still run, which shows that no error state is
    // carried over.
    EXPECT_EQ(RunLine("1 + 1"), 0);
    EXPECT_EQ(out.str(), "2\n");
}

// A computed name (indirect or subscripted) is looked up at every evaluation; one that names
// nothing fails, and says so.
TEST_F(LvrcalcInteractive, ComputedNamesAreLookedUpAtEveryEvaluation) {
    LVRUTLExprValue* which = host.AddVariable("which");
    LVR::ExprValueSetString(which, "grade");
    // The line parses, since the name "grade" is known only once which is evaluated; hence status
    // 1 and not 2.
    EXPECT_EQ(RunLine("*which"), 1);
    EXPECT_THAT(err.str(), HasSubstr("no variable grade"));
    LVR::ExprValueSetReal(host.AddVariable("grade"), 1.5);
    // The same line now succeeds merely because the variable was added in between.
    EXPECT_EQ(RunLine("*which"), 0);
    EXPECT_EQ(out.str(), "1.5\n");

    // The subscripts are part of the variable's name. With i = 1, cu[i + 1, i] builds "cu[2,1]",
    // without a blank after the comma, and finds 7; cu[i, i] builds "cu[1,1]", which does not
    // exist, and fails at evaluation.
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
