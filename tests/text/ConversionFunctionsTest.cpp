/*
 * Fixes how numbers turn into text and back: plain and fixed-decimal output, numeric rounding, and
 * parsing with or without a fallback value. Fixed-decimal output rounds the printed digits,
 * whereas Round works on the number, and the two treat negative halves differently. The parsing
 * tests go from the raw conversion, which reports where it stopped, to the variants that return
 * the caller's fallback when a text is not accepted. Fallbacks are chosen to differ from the value
 * a wrongly accepted text would give.
 */
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

using Conv = LVRUTLConversionFunctions;

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN is unequal to itself, so the tests check it through its text or with std::isnan and not by
// comparing values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies the characters into a std::string so that the expectations compare contents and not
// pointers.
std::string Text(const ZURUnicodeString& s) {
    return s.ConvertToChar();
}

TEST(ConversionFunctions, BoolAndCharTexts) {
    EXPECT_EQ(Text(Conv::BoolToStr(true)), "true");
    EXPECT_EQ(Text(Conv::BoolToStr(false)), "false");
    EXPECT_EQ(Text(Conv::CharToStr('A')), "A");
    EXPECT_EQ(Text(Conv::CharToStr('\xE9')), "\xE9");
    EXPECT_EQ(Conv::CharToStr('\0').GetLengthInChar(), 0);
}

// Sixteen digits hide the binary error of 0.1 and show one third as sixteen threes. Trailing zeros
// are dropped, and very large or very small values switch to exponent form.
TEST(ConversionFunctions, DoubleToStrPrintsSixteenSignificantDigits) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.1, "0.1"},
        {1e20, "1e+20"},
        {100.0, "100"},
        {-2.5, "-2.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.00001, "1e-05"},
        {4711.0, "4711"},
        {kInf, "inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Text(Conv::DoubleToStr(c.value)), c.expected);
    }
}

// The width is a minimum that pads on the left, and trimZeros removes trailing zeros of the
// fraction together with a point left bare.
struct FixedCase {
    double value;
    int width;
    int decimals;
    bool trimZeros;
    const char* expected;
};

// The trace prints all four arguments, since many rows share a value and differ only in the
// formatting.
void ExpectFixed(const FixedCase& c) {
    SCOPED_TRACE(testing::Message() << c.value << " width " << c.width << " decimals " << c.decimals
                                    << " trim " << c.trimZeros);
    EXPECT_EQ(Text(Conv::DoubleToStr(c.value, c.width, c.decimals, c.trimZeros)), c.expected);
}

// Halves go away from zero, so 0.5 becomes "1" and -0.5 becomes "-1". Missing decimals are filled
// with zeros, and the sign stays even when the digits round to zero, as in "-0" for -0.4.
TEST(ConversionFunctions, FixedDecimalsPadRoundAndCut) {
    const FixedCase cases[] = {
        {3.14159, 0, 2, false, "3.14"},
        {2.5, 0, 3, false, "2.500"},
        {12.0, 0, 2, false, "12.00"},
        {12.0, 0, 0, false, "12"},
        {0.5, 0, 0, false, "1"},
        {-0.5, 0, 0, false, "-1"},
        {1.25, 0, 1, false, "1.3"},
        {2.345, 0, 2, false, "2.35"},
        {-2.345, 0, 2, false, "-2.35"},
        {2.999, 0, 2, false, "3.00"},
        {-0.4, 0, 0, false, "-0"},
        {0.0005, 0, 3, false, "0.001"},
        // -1 decimals behave as 0.
        {0.5, 0, -1, false, "1"},
        {12.5, 0, -1, false, "13"},
        {12.0, 0, -1, false, "12"},
    };
    for (const FixedCase& c : cases)
        ExpectFixed(c);
}

// The input to the rounding is the sixteen-digit text. For 99.96 with one decimal the dropped 6
// raises the 9 before it, the carry runs through both nines on the left, and the result grows to
// "100.0".
TEST(ConversionFunctions, FixedDecimalsRoundOnTheDigitsOfTheText) {
    const FixedCase cases[] = {
        // 9.995 prints as 9.994999999999999: the text, not the intended value, decides.
        {9.995, 0, 2, false, "9.99"},
        // Carries run through nines and can open a new leading digit.
        {99.96, 0, 1, false, "100.0"},
        {-99.96, 0, 1, false, "-100.0"},
        {0.96, 0, 0, false, "1"},
        // Texts whose rounding up must not be disturbed by binary noise or by the 16-digit
        // re-rounding of the bumped value.
        {64.59999999999999, 0, 1, false, "64.6"},
        {0.9999999999999999, 0, 2, false, "1.00"},
        {99999999999999.95, 0, 1, false, "100000000000000.0"},
        {999999999999999.9, 0, 0, false, "1000000000000000"},
        // From 1e15 up the text has no fraction to round.
        {1234567890123456.0, 0, 2, false, "1234567890123456.00"},
    };
    for (const FixedCase& c : cases)
        ExpectFixed(c);
}

// A width smaller than the text never cuts it: 2.50 needs four characters, so width 2 changes
// nothing and width 8 adds four blanks. Trimming comes before padding: 12.5 with three decimals
// shrinks from "12.500" to "12.5", then gets two blanks to reach width 6.
TEST(ConversionFunctions, FixedDecimalsWidthAndTrimming) {
    const FixedCase cases[] = {
        {2.5, 8, 2, false, "    2.50"}, {2.5, 2, 2, false, "2.50"},   {2.5, 4, 2, false, "2.50"},
        {2.5, -3, 2, false, "2.50"},    {12.5, 0, 3, true, "12.5"},   {12.0, 0, 2, true, "12"},
        {100.0, 0, 0, true, "100"},     {100.0, 0, 2, true, "100"},   {0.0001, 0, 3, true, "0"},
        {-0.001, 0, 2, true, "-0"},     {12.5, 6, 3, true, "  12.5"},
    };
    for (const FixedCase& c : cases)
        ExpectFixed(c);
}

// A text such as "1e-05" cannot be cut at a decimal place. The value 0.00001 therefore shows as
// zero with two decimals but keeps its exponent text from five decimals on, where its digit
// becomes visible. Large values such as 1e20 keep the exponent text and get no decimals.
TEST(ConversionFunctions, FixedDecimalsKeepExponentForms) {
    const FixedCase cases[] = {
        {0.00001, 0, 2, false, "0.00"},
        {0.00001, 0, 6, false, "1e-05"},
        {0.00001, 0, 5, false, "1e-05"},
        {0.00001, 0, 0, false, "0."},
        {-0.00001, 0, 2, false, "0.00"},
        {1e20, 0, 2, true, "1e+20"},
        {-1e20, 0, 2, false, "-1e+20"},
        // No trimming in exponent form; the width still applies.
        {0.00001, 0, 2, true, "0.00"},
        {1e20, 7, 2, false, "  1e+20"},
    };
    for (const FixedCase& c : cases)
        ExpectFixed(c);
}

// The smallest int is included because negating it or computing with it as a digit count could
// overflow.
TEST(ConversionFunctions, FixedDecimalsOfOpenInputs) {
    const FixedCase cases[] = {
        // Decimals below -1 behave as 0.
        {2.5, 0, -5, false, "3"},
        {12.25, 0, INT_MIN, false, "12"},
        {0.00001, 0, -7, false, "0."},
        // Infinities and NaN keep their text; no decimals are added.
        {kInf, 6, 2, false, "   inf"},
        {-kInf, 0, 2, true, "-inf"},
        {kNaN, 0, 3, false, "nan"},
    };
    for (const FixedCase& c : cases)
        ExpectFixed(c);
}

// The expected values follow from adding one half and rounding down. -2.5 gives the floor of -2.0,
// which is -2, and 1250 at -2 digits gives 12.5 + 0.5 = 13, hence 1300. Negative halves thus move
// up, unlike in the fixed-decimal text.
TEST(ConversionFunctions, RoundSendsHalvesTowardPositiveInfinity) {
    const struct {
        double value;
        int digits;
        double expected;
    } cases[] = {
        {1.23456, 2, 1.23},
        {-1.5, 0, -1.0},
        {2.5, 0, 3.0},
        {-2.5, 0, -2.0},
        {0.125, 2, 0.13},
        {-0.125, 2, -0.12},
        {1.23456789, 9, 1.23456789},
        // Outside 0 to 9: tens and hundreds, or more decimals than nine.
        {1250.0, -2, 1300.0},
        {-1250.0, -2, -1200.0},
        {1234.5678, 12, 1234.5678},
        {1.26e-11, 11, 1e-11},
        {123.0, INT_MIN, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.digits);
        // Scaling by a power of ten can leave an error in the last bits, so this comparison allows
        // a few units in the last place.
        EXPECT_DOUBLE_EQ(Conv::Round(c.value, c.digits), c.expected);
    }
}

// These checks need exact equality, because a tolerant comparison would accept the neighbouring
// double. 4503599627370497 is 2^52 + 1; adding 0.5 lands halfway between two doubles and would
// round to the even one, 4503599627370498.
TEST(ConversionFunctions, RoundLeavesValuesWithoutFractionUnchanged) {
    // An odd whole number above 2^52 would move to its even neighbour if 0.5 were added.
    EXPECT_EQ(Conv::Round(4503599627370497.0, 0), 4503599627370497.0);
    EXPECT_EQ(Conv::Round(1e300, 5), 1e300);
    EXPECT_EQ(Conv::Round(0.123, INT_MAX), 0.123);
    EXPECT_EQ(Conv::Round(kInf, 2), kInf);
    EXPECT_EQ(Conv::Round(-kInf, -2), -kInf);
    EXPECT_TRUE(std::isnan(Conv::Round(kNaN, 2)));
}

// The consumed count includes leading white space: "  1.5xyz" uses two blanks and three
// characters, so 5. When no number is found the end stays at the start of the text, which is how a
// caller tells "abc" from a real zero.
TEST(ConversionFunctions, ConvertStrToDoubleIsStrtod) {
    const struct {
        const char* text;
        double expected;
        int consumed;
    } cases[] = {
        {"  1.5xyz", 1.5, 5}, {"-2e3", -2000.0, 4}, {"0x10", 16.0, 4},  {"abc", 0.0, 0},
        {"", 0.0, 0},         {"\n 7", 7.0, 3},     {"-inf", -kInf, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(Conv::ConvertStrToDouble(c.text, &end), c.expected);
        EXPECT_EQ(end - c.text, c.consumed);

        // The second overload takes writable text and must agree with the first in both value and
        // end position.
        std::string buffer = c.text;
        char* mutable_end = nullptr;
        EXPECT_EQ(Conv::ConvertStrToDouble(buffer.data(), &mutable_end), c.expected);
        EXPECT_EQ(mutable_end - buffer.data(), c.consumed);
    }
    EXPECT_EQ(Conv::ConvertStrToDouble("2.5", static_cast<const char**>(nullptr)), 2.5);
}

TEST(ConversionFunctions, ConvertStrToDoubleOfNullText) {
    // Starting from a non-null pointer shows that the call itself sets the end to null.
    const char* end = "sentinel";
    EXPECT_EQ(Conv::ConvertStrToDouble(static_cast<const char*>(nullptr), &end), 0.0);
    EXPECT_EQ(end, nullptr);
}

// These overloads accept a number at the start and ignore what follows it, so "42x" gives 42. The
// fallback 7 appears only when no number can be read.
TEST(ConversionFunctions, SafeConversionsOfPlatformStrings) {
    EXPECT_EQ(Conv::SafeStrToDouble(ZURUnicodeString(" 2.5abc"), 7.0), 2.5);
    EXPECT_EQ(Conv::SafeStrToDouble(ZURUnicodeString("abc"), 7.0), 7.0);
    EXPECT_EQ(Conv::SafeStrToDouble(ZURUnicodeString(""), 7.0), 7.0);
    EXPECT_EQ(Conv::SafeStrToInt(ZURUnicodeString("42x"), 7), 42);
    EXPECT_EQ(Conv::SafeStrToInt(ZURUnicodeString("-12.9"), 7), -12);
    EXPECT_EQ(Conv::SafeStrToInt(ZURUnicodeString("x42"), 7), 7);
    EXPECT_EQ(Conv::SafeStrToInt(ZURUnicodeString("99999999999"), 7), INT_MAX);
}

// A length of -1 stands for the whole text. The value is accepted when the conversion consumed at
// least length characters: "12.5abc" uses 4, so length 4 passes and length 5 yields the fallback.
// The length does not shorten the text either, as "12.5" with length 2 still gives 12.5 and not
// 12. A length of 0 yields the fallback.
TEST(ConversionFunctions, SafeStrToDoubleValidatesTheConsumedLength) {
    const struct {
        const char* text;
        int length;
        double expected;
    } cases[] = {
        {"12.5", -1, 12.5}, {"12.5 ", -1, 7.0},   {" 12.5", -1, 12.5}, {"", -1, 7.0},
        {"abc", 3, 7.0},    {"12.5abc", 4, 12.5}, {"12.5abc", 5, 7.0}, {"12.5", 6, 7.0},
        {"12.5", 0, 7.0},   {"12.5", 2, 12.5},    {"0x1p3", -1, 8.0},  {"1e400", -1, kInf},
        {"-", -1, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" length " << c.length);
        EXPECT_EQ(Conv::SafeStrToDouble(c.text, c.length, 7.0), c.expected);
    }
    EXPECT_EQ(Conv::SafeStrToDouble(nullptr, 0, 7.0), 7.0);
    EXPECT_EQ(Conv::SafeStrToDouble(nullptr, -1, 7.0), 7.0);
}

TEST(ConversionFunctions, SafeStrToIntTruncatesTheAcceptedReal) {
    const struct {
        const char* text;
        int length;
        int expected;
    } cases[] = {
        {"-3.9", -1, -3},
        {"12.7", -1, 12},
        {"1e3", -1, 1000},
        {"0x1A", -1, 26},
        {"12 ", -1, 8},
        {"", 0, 8},
        {"5abc", 1, 5},
        // Reals beyond the 32-bit range saturate; NaN has no integer.
        {"2147483647.9", -1, INT_MAX},
        {"-2147483648.9", -1, INT_MIN},
        {"3e9", -1, INT_MAX},
        {"-3e9", -1, INT_MIN},
        {"inf", -1, INT_MAX},
        {"-1e300", -1, INT_MIN},
        {"nan", -1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" length " << c.length);
        EXPECT_EQ(Conv::SafeStrToInt(c.text, c.length, 8), c.expected);
    }
}

}  // namespace
