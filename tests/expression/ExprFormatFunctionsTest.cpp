/*
 * Checks the text that string, sprintf and format produce, and the inputs that sprintf and format
 * must refuse. Each case is a formula given as text: the fixture parses it against its host,
 * evaluates it, and compares either the exact string or the single report of the failure. TextOf
 * takes the success path and ExpectRefused the failure path. Both draw on one host, whose
 * variables supply values that are awkward to write in a formula, and on one chain that passes
 * from evaluation to evaluation.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/CommaLocale.h"
#include "support/ParseOrFail.h"
#include "support/ScopedReports.h"

#include "LVRUTLCommon/expression/internal/ExprStringFunctions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using lvrutltest::ParseOrFail;
using LVR = LVRUTLExpression;
using exprtest::Evaluate;
using exprtest::Tree;
using lvrutl::internal::kExprMaxFormatField;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct TextCase {
    const char* text;
    const char* value;
};

// Formulas using string, sprintf and format, evaluated from their text as hosts write them.
class ExprFormatFunctions : public ::testing::Test {
protected:
    // big and least are the two ends of int. least is written as a subtraction because 2147483648
    // does not fit an int, so negating that literal would not give an int.
    ExprFormatFunctions() {
        host.variables["nothing"] = std::monostate();
        host.variables["big"] = 2147483647;
        host.variables["least"] = -2147483647 - 1;
    }
    // The trees are locals of the helpers and already released here; what remains is the chain of
    // idle records, freed while the host still exists.
    ~ExprFormatFunctions() override { LVR::ExprCleanup(&chain); }

    // The text of a formula that must succeed without a report and be a string in both modes.
    std::string TextOf(const std::string& text) {
        // The formula is parsed before the reports are collected, so the check below covers
        // evaluation alone.
        Tree tree(host, ParseOrFail(host, text));
        const lvrutltest::ScopedReports reports;
        // Type mode has to predict what value mode then yields, so both are asked about the same
        // tree.
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain),
                  LVRUTL_TYPE_STRING);
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.type, LVRUTL_TYPE_STRING);
        EXPECT_THAT(reports.reports(), IsEmpty());
        // A result of another type becomes an empty string instead of an exception. For a case
        // that expects "", such as string(nothing), the type checks above are what catch it.
        const std::string* value = std::get_if<std::string>(&got.value);
        return value != nullptr ? *value : std::string();
    }

    void ExpectTexts(const std::vector<TextCase>& cases) {
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(TextOf(c.text), c.value);
        }
    }

    // Each formula fails with exactly one report, under subject.
    void ExpectRefused(const std::vector<std::string>& texts, const char* subject) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            Tree tree(host, ParseOrFail(host, text));
            const lvrutltest::ScopedReports reports;
            // The output starts with a known text so that a failed evaluation can be shown to
            // leave it untouched.
            ZURUnicodeString out("earlier");
            EXPECT_FALSE(LVR::ExprEvalString(host.hooks(), host.ctx(), tree.get(), out, &chain));
            EXPECT_EQ(out, "earlier");
            // ElementsAre with one element fails on no report and on a second one as well as on a
            // wrong subject.
            EXPECT_THAT(reports.ErrorSubjects(), ElementsAre(subject));
        }
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
};

TEST_F(ExprFormatFunctions, StringGivesTheTextFormOfAnyValue) {
    ExpectTexts({
        {"string(1.5)", "1.5"},
        {"string(2.0)", "2"},
        {"string(0.1)", "0.1"},
        {"string(1 < 2)", "true"},
        {"string(2 < 1)", "false"},
        {"string(-7)", "-7"},
        {R"(string("text"))", "text"},
        {"string(nothing)", ""},
        {"string(1e300 * 1e300)", "inf"},
    });
}

TEST_F(ExprFormatFunctions, SprintfPrintsTheRealWithOneConversion) {
    // Ties such as 2.25 and 2.5 are exact in binary and go to the even digit, giving +2.2 and 2.
    // In "%-+0 #12.3e" the '-' overrides '0' and the '+' overrides the space, so the ten
    // characters are padded with two blanks on the right. The last case joins 1 and "%g" into the
    // format "1%g", which prints 12.
    ExpectTexts({
        {R"(sprintf("%6.2f", 3.14159))", "  3.14"},
        {R"(sprintf("x=%g m", 0.5))", "x=0.5 m"},
        {R"(sprintf("%f", 1))", "1.000000"},
        {R"(sprintf("%F", 1e300 * 1e300))", "INF"},
        {R"(sprintf("%e", 12345.678))", "1.234568e+04"},
        {R"(sprintf("%.2E", 12345.678))", "1.23E+04"},
        {R"(sprintf("%G", 1e-10))", "1E-10"},
        {R"(sprintf("%a", 1))", "0x1p+0"},
        {R"(sprintf("%A", 0.5))", "0X1P-1"},
        {R"(sprintf("%-8.3f|", 2.5))", "2.500   |"},
        {R"(sprintf("%+.1f", 2.25))", "+2.2"},
        {R"(sprintf("% .0f", 7))", " 7"},
        {R"(sprintf("%#.0f", 7))", "7."},
        {R"(sprintf("%#g", 1))", "1.00000"},
        {R"(sprintf("%08.2f", -3.14159))", "-0003.14"},
        {R"(sprintf("%-+0 #12.3e", 1))", "+1.000e+00  "},
        {R"(sprintf("%.f", 2.5))", "2"},
        {R"(sprintf("%5.f", 3.5))", "    4"},
        {R"(sprintf("%.0e", 5))", "5e+00"},
        {R"(sprintf("100%% of %g%%", 3))", "100% of 3%"},
        {R"(sprintf("%%%g%%%%", 3))", "%3%%"},
        {R"(sprintf("%g", "2.5"))", "2.5"},
        {R"(sprintf("%g", nothing))", "0"},
        {R"(sprintf(1 . "%g", 2))", "12"},
    });
}

// Nothing but one real may ever reach the printer, however the format is written. Of the length
// modifiers only 'l', which changes nothing on a real conversion, is taken.
TEST_F(ExprFormatFunctions, SprintfRefusesEveryOtherFormat) {
    // The groups are conversions that take no real, formats with no conversion or with two,
    // conversions cut short, other length modifiers, widths or positions taken from arguments, and
    // parts repeated or out of order. "%g%%%e" shows that a literal percent sign between two
    // conversions does not hide the second.
    ExpectRefused(
        {
            R"(sprintf("%s", 1))",      R"(sprintf("%n", 1))",      R"(sprintf("%d", 1))",
            R"(sprintf("%i", 1))",      R"(sprintf("%u", 1))",      R"(sprintf("%x", 1))",
            R"(sprintf("%o", 1))",      R"(sprintf("%c", 1))",      R"(sprintf("%p", 1))",
            R"(sprintf("%m", 1))",      R"(sprintf("%f %f", 1))",   R"(sprintf("%f%s", 1))",
            R"(sprintf("%g%%%e", 1))",  R"(sprintf("", 1))",        R"(sprintf("text", 1))",
            R"(sprintf("%%", 1))",      R"(sprintf("%", 1))",       R"(sprintf("x%", 1))",
            R"(sprintf("%5", 1))",      R"(sprintf("%.", 1))",      R"(sprintf("%-", 1))",
            R"(sprintf("%Lf", 1))",     R"(sprintf("%llf", 1))",    R"(sprintf("%hf", 1))",
            R"(sprintf("%qf", 1))",     R"(sprintf("%*f", 1))",     R"(sprintf("%.*f", 1))",
            R"(sprintf("%1$f", 1))",    R"(sprintf("%'f", 1))",     R"(sprintf("%I f", 1))",
            R"(sprintf("%5.2.1f", 1))", R"(sprintf("%-5-.2f", 1))", R"(sprintf("%.-2f", 1))",
            R"(sprintf("%hhf", 1))",    R"(sprintf("%jf", 1))",     R"(sprintf("%zf", 1))",
            R"(sprintf("%tf", 1))",     R"(sprintf("%lLf", 1))",    R"(sprintf("%Llf", 1))",
            R"(sprintf("%l.2f", 1))",   R"(sprintf("%ld", 1))",     R"(sprintf("%ls", 1))",
            R"(sprintf("%ln", 1))",     R"(sprintf("%l", 1))",      R"(sprintf("%lf %lf", 1))",
        },
        "SPRINTF");
}

// The 'l' modifier on a real conversion prints what the C library's printf prints for it.
TEST_F(ExprFormatFunctions, SprintfTakesTheLongModifierOnARealConversion) {
    const struct {
        const char* format;
        double x;
    } cases[] = {
        {"%lf", 3.14159}, {"%5.1lf", 2.25},   {"%le", 12345.678},  {"%lE", 1e-10},
        {"%lg", 0.5},     {"%lG", 1e20},      {"%la", 1.0},        {"%lA", 0.5},
        {"%lF", 1e300},   {"%-+8.3lf|", 2.5}, {"x=%#.0lf m", 7.0}, {"%%%lg%%", 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The longest text here is 1e300 under "%lF": 301 digits, the point and 6 decimals, 308
        // characters, which fits.
        char printed[400];
        std::snprintf(printed, sizeof printed, c.format, c.x);
        // The value goes in through a variable, so both printers get the same double with no
        // decimal text in between.
        host.variables["x"] = c.x;
        EXPECT_EQ(TextOf(std::string("sprintf(\"") + c.format + "\", x)"), printed);
    }
}

// A format of two conversions cut by a NUL byte is read as printf reads it: up to the NUL.
TEST_F(ExprFormatFunctions, SprintfReadsTheFormatUpToItsFirstNul) {
    // Were the text after the NUL read too, "%s" would be a second conversion and the format would
    // be refused.
    EXPECT_EQ(TextOf(R"(sprintf("%g" . char(0) . "%s", 2))"), "2");
}

TEST_F(ExprFormatFunctions, SprintfPrintsTextOfAnyLengthUpToTheWidestField) {
    // "1." and 300 decimals take 302 of the 400 columns, which leaves 98 blanks.
    const std::string wide = TextOf(R"(sprintf("%400.300f", 1))");
    EXPECT_EQ(wide, std::string(98, ' ') + "1." + std::string(300, '0'));

    const std::string field = std::to_string(kExprMaxFormatField);
    // The limit applies to the width and to the precision, not to the length of the whole text:
    // the '|' here, and the "1." in the next check, come on top of it.
    EXPECT_EQ(TextOf(R"(sprintf("%)" + field + R"(f|", 1))").size(),
              static_cast<std::size_t>(kExprMaxFormatField) + 1);
    EXPECT_EQ(TextOf(R"(sprintf("%.)" + field + R"(f", 1))").size(),
              static_cast<std::size_t>(kExprMaxFormatField) + 2);
    // Every decimal of the least double, exactly.
    const std::string least = TextOf(R"(sprintf("%.1074f", 4.9406564584124654e-324))");
    // The least double is 2 to the power -1074, which has exactly 1074 decimals; with "0." that
    // makes 1076 characters.
    EXPECT_EQ(least.size(), 1076u);
    EXPECT_EQ(least.substr(0, 2), "0.");
    EXPECT_EQ(least.substr(least.size() - 6), "265625");

    // One past the limit is refused as width and as precision, also behind a '0' flag. The longer
    // numbers exceed int and 64 bits, so reading the digits must not wrap round to a small field
    // that would pass.
    const std::string past = std::to_string(kExprMaxFormatField + 1);
    ExpectRefused(
        {
            R"(sprintf("%)" + past + R"(f", 1))",
            R"(sprintf("%.)" + past + R"(f", 1))",
            R"(sprintf("%2147483648f", 1))",
            R"(sprintf("%.99999999999999999999999f", 1))",
            R"(sprintf("%0)" + past + R"(g", 1))",
        },
        "SPRINTF");
}

TEST_F(ExprFormatFunctions, FormatChoosesItsFormFromTheDecimalsAndTheWidth) {
    // With two arguments the second is the decimals; with three, the width comes before them.
    // Negative decimals print neither decimals nor point, while 0 keeps the point. A negative
    // width pads nothing, unlike printf's '*', which would pad on the right, and a width that is
    // too small cuts nothing off. Fractions are dropped from both, so 1.9 counts as 1.
    ExpectTexts({
        {"format(3.7, -1)", "4"},
        {"format(3.7, 0)", "4."},
        {"format(3.14159, 2)", "3.14"},
        {"format(3.14159, 8, 2)", "    3.14"},
        {"format(3.14159, 0, 2)", "3.14"},
        {"format(3.14159, -8, 2)", "3.14"},
        {"format(12345.678, 3, 1)", "12345.7"},
        {"format(3.7, 5, -1)", "    4"},
        {"format(3.7, 5, 0)", "   4."},
        {"format(2.5, -1)", "2"},
        {"format(-0.25, 1)", "-0.2"},
        {"format(1e20, 0)", "100000000000000000000."},
        {"format(1, least, least)", "1"},
        {"format(1, least, 0)", "1."},
        {"format(7, 1.9, 1.9)", "7.0"},
        {R"(format("2.5", "4", "1"))", " 2.5"},
        {"format(nothing, 1)", "0.0"},
        {"format(1e300 * 1e300, 6, 2)", "   inf"},
    });
}

TEST_F(ExprFormatFunctions, FormatPrintsTextOfAnyLengthUpToTheWidestField) {
    const std::string huge = TextOf("format(1e308, 500, 400)");
    // 1e308 has 309 digits before the point, so the text is 710 characters long and the width of
    // 500 adds nothing.
    EXPECT_EQ(huge.size(), 309u + 1u + 400u);
    // These are the digits of the binary value nearest to 1e308, not a 1 followed by zeros; being
    // a whole number, it has only zeros after the point.
    EXPECT_EQ(huge.substr(0, 20), "10000000000000000109");
    EXPECT_EQ(huge.substr(309), "." + std::string(400, '0'));

    const std::string field = std::to_string(kExprMaxFormatField);
    // "1.00" fills four columns of the widest field and blanks fill the rest.
    EXPECT_EQ(TextOf("format(1, " + field + ", 2)"),
              std::string(static_cast<std::size_t>(kExprMaxFormatField) - 4, ' ') + "1.00");
    // Here the limit is the number of decimals, so "1." adds two characters.
    EXPECT_EQ(TextOf("format(1, " + field + ")").size(),
              static_cast<std::size_t>(kExprMaxFormatField) + 2);

    const std::string past = std::to_string(kExprMaxFormatField + 1);
    // Either argument past the limit is enough for a refusal. In the last case the width is
    // negative and beyond int, and the decimals are still refused.
    ExpectRefused(
        {
            "format(1, " + past + ", 2)",
            "format(1, 2, " + past + ")",
            "format(1, " + past + ")",
            "format(1, 2000000000, 2)",
            "format(1, big, big)",
            "format(1, 1e10 * -1, big)",
        },
        "FORMAT");
}

// A host may switch the process to a decimal-comma locale; formatted numbers keep the point.
TEST_F(ExprFormatFunctions, FormattedNumbersIgnoreTheLocale) {
    // The locale is in force while the formulas are parsed as well, so their literals must also be
    // read with a point.
    const lvrutltest::ScopedCommaLocale comma;
    if (comma.unavailable() != nullptr) {
        GTEST_SKIP() << comma.unavailable();
    }
    // The three texts are "1.50", "2.2" and "0.5", joined without separators; 2.25 is a tie that
    // goes to the even digit.
    EXPECT_EQ(TextOf(R"(sprintf("%.2f", 1.5) . format(2.25, 1) . string(0.5))"), "1.502.20.5");
}

// A failing argument fails the built-in without a report of its own.
TEST_F(ExprFormatFunctions, FailingArgumentFailsTheCall) {
    // The empty subject is that of the division's own report. A further report from the built-in
    // would make two and fail the check.
    ExpectRefused(
        {
            "string(1 / 0)",
            R"(sprintf("%g", 1 / 0))",
            "sprintf(1 / 0, 1)",
            "format(1 / 0, 2)",
            "format(1, 1 / 0, 2)",
            "format(1, 2, 1 / 0)",
        },
        "");
}

}  // namespace
