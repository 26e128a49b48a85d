/*
 * Checks what callers may rely on from ZURUnicodeString: contents held byte for byte, int lengths
 * and positions, searching, replacing, comparing, appending, and conversion to and from numbers.
 * Where a method has many edge cases, a table of inputs and expected results runs through one
 * loop, and SCOPED_TRACE names the row so that a failure shows its inputs. Two tests depend on
 * their surroundings: the locale test runs in a fixture that switches the process to a decimal
 * comma, and the test at the largest length first asks WhyNotLargeMemory. No string is shared
 * between tests, so their order does not matter.
 */
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include "support/CommaLocale.h"
#include "support/LargeMemory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string>

namespace {

TEST(ZURUnicodeString, HoldsBytesAsCharacters) {
    // The last two bytes are one accented letter in UTF-8, yet they count as two characters, which
    // makes 5 and not 4. Index 5, one past the last byte, and index -1 both read as NUL.
    const ZURUnicodeString s("caf\xC3\xA9");
    EXPECT_EQ(s.GetLengthInChar(), 5);
    EXPECT_EQ(s.GetLengthInByte(), 5);
    EXPECT_EQ(char(s[3]), '\xC3');
    EXPECT_EQ(char(s[5]), '\0');
    EXPECT_EQ(char(s[-1]), '\0');
}

TEST(ZURUnicodeString, ConstructsFromTextBytesAndRepeatedCharacters) {
    EXPECT_EQ(ZURUnicodeString().GetLengthInChar(), 0);
    // The cast gives the null a type, so that the constructor from text is the one chosen; null
    // then means the empty string.
    EXPECT_EQ(ZURUnicodeString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(ZURUnicodeString("").GetLengthInChar(), 0);

    // The count decides, not the first NUL: stopping there would give length 1 and lose the b.
    const ZURUnicodeString withNul("a\0b", 3);
    EXPECT_EQ(withNul.GetLengthInChar(), 3) << "the first n bytes, a NUL among them";
    EXPECT_EQ(char(withNul[2]), 'b');
    EXPECT_EQ(ZURUnicodeString("abcdef", 2), "ab");

    EXPECT_EQ(ZURUnicodeString(ZURUnicodeChar('-'), 3), "---");
    EXPECT_EQ(ZURUnicodeString(ZURUnicodeChar('-'), 0), "");

    const ZURUnicodeString text("view");
    // EXPECT_STREQ compares the characters behind the pointers, where EXPECT_EQ would compare
    // addresses. It also reads up to a NUL, so each of the three forms has to end in one.
    EXPECT_STREQ(text.ConvertToChar(), "view");
    EXPECT_STREQ(text.CastToCharPtr(), "view");
    EXPECT_STREQ(static_cast<const char*>(text), "view");
}

TEST(ZURUnicodeString, CharacterWrapsOneByte) {
    ZURUnicodeChar c('a');
    EXPECT_EQ(char(c), 'a');
    EXPECT_TRUE(c == 'a');
    EXPECT_TRUE(c == ZURUnicodeChar('a'));
    EXPECT_FALSE(c == ZURUnicodeChar('A'));
    // Where char is signed this byte is negative, so a comparison that widened one side as
    // unsigned would miss the match.
    c = '\xE9';
    EXPECT_TRUE(c == '\xE9');
}

TEST(ZURUnicodeString, SubStringStaysInsideTheString) {
    // A negative count means up to the end, so 2 and -1 give llo. A count reaching too far is cut,
    // so 1 and 10 give ello. A start below zero or at or past the length gives an empty string; -1
    // is not moved to 0, which would give he.
    struct Case {
        int start;
        int count;
        const char* expected;
    };
    const Case cases[] = {
        {0, 2, "he"}, {1, 3, "ell"},  {1, 10, "ello"}, {4, 1, "o"}, {0, 5, "hello"},
        {0, 0, ""},   {2, -1, "llo"}, {5, 1, ""},      {9, 2, ""},  {-1, 2, ""},
    };
    const ZURUnicodeString hello("hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count);
        EXPECT_EQ(hello.SubString(c.start, c.count), c.expected);
    }
}

// Mode 1 and FindPosition look forward from start; mode 2 looks for the last occurrence that
// begins at or before start, which is how the extension dot of a file name is found.
TEST(ZURUnicodeString, FindsOccurrencesForwardAndBackward) {
    struct Case {
        const char* text;
        const char* what;
        int start;
        int forward;
        int backward;
    };
    // In abcabc, bc begins at 1 and 4. From 2 the forward search gives 4 and the backward one 1;
    // from 1 both give 1, since an occurrence at start itself counts either way. A start past the
    // end, such as 99, finds nothing forward but the last occurrence backward. In archive.tar.gz
    // the dots are at 7 and 11, so mode 2 from the last index, 13, gives 11.
    const Case cases[] = {
        {"abcabc", "bc", 0, 1, -1},
        {"abcabc", "bc", 1, 1, 1},
        {"abcabc", "bc", 2, 4, 1},
        {"abcabc", "bc", 5, -1, 4},
        {"abcabc", "x", 0, -1, -1},
        {"abcabc", "abc", -3, 0, 3},  // before the start: forward from 0, backward from the end
        {"abcabc", "bc", 99, -1, 4},
        {"archive.tar.gz", ".", 13, -1, 11},
        {"archive.tar.gz", ".", 10, 11, 7},
        {"readme", ".", 5, -1, -1},
        {"", ".", 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.what << " from " << c.start);
        const ZURUnicodeString text(c.text);
        // FindPosition and mode 1 are held to the same expected value, so the two cannot drift
        // apart.
        EXPECT_EQ(text.FindPosition(c.what, c.start), c.forward);
        EXPECT_EQ(text.SearchSubString(c.what, c.start, 1), c.forward);
        EXPECT_EQ(text.SearchSubString(c.what, c.start, 2), c.backward);
    }
}

TEST(ZURUnicodeString, ReplaceAllDoesNotRescanInsertedText) {
    struct Case {
        const char* text;
        const char* what;
        const char* by;
        const char* expected;
        int count;
    };
    // The scan runs left to right and goes on behind each match in the old text. Replacing a by aa
    // in aaa gives six letters and a count of 3, where rescanning the inserted letters would never
    // end. Replacing aa by b takes the first two letters and leaves the third, giving ba and 1. An
    // empty search text matches nowhere, so xyz stays as it is with a count of 0.
    const Case cases[] = {
        {"a>=1", ">=", "_ge_", "a_ge_1", 1},
        {"a==b", "=", "_eq_", "a_eq__eq_b", 2},
        {"aaa", "a", "aa", "aaaaaa", 3},
        {"aaa", "aa", "b", "ba", 1},
        {"abab", "ab", "b", "bb", 2},
        {"xyz", "q", "r", "xyz", 0},
        {"xyz", "", "r", "xyz", 0},
        {"x.y", ".", "", "xy", 1},
        {"", "a", "b", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << ": " << c.what << " -> " << c.by);
        ZURUnicodeString text(c.text);
        EXPECT_EQ(text.ReplaceAll(c.what, c.by), c.count);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ZURUnicodeString, StripRemovesSurroundingBlanks) {
    struct Case {
        const char* text;
        int mode;
        const char* expected;
    };
    // The modes part on a text of nothing but blanks: three spaces become empty under mode 1 and
    // stay three spaces under mode 0. Tab, carriage return, newline, vertical tab and form feed
    // count as blanks too, and the blank inside "a b" stays.
    const Case cases[] = {
        {"  a b \t", 1, "a b"}, {"\r\n x\v\f", 1, "x"}, {"x", 1, "x"},     {"", 1, ""},
        {"   ", 1, ""},         {" x ", 0, "x"},        {"   ", 0, "   "}, {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' mode " << c.mode);
        const ZURUnicodeString text(c.text);
        EXPECT_EQ(text.Strip(c.mode), c.expected);
        EXPECT_EQ(text, c.text) << "the string itself is left alone";
    }
}

TEST(ZURUnicodeString, ComparesAndOrdersByteForByte) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // SortCompare
    };
    // The order is that of unsigned bytes: \x80 comes after a, though as a signed char it would be
    // negative and come first. A text that is the beginning of another sorts before it, as ab does
    // before abc.
    const Case cases[] = {
        {"abc", "abc", 0}, {"a", "b", -1}, {"b", "a", 1}, {"ab", "abc", -1}, {"B", "a", -1},
        {"a", "A", 1},     {"", "", 0},    {"", "a", -1}, {"\x80", "a", 1},  {"a\xE9", "a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        const ZURUnicodeString a(c.a);
        const ZURUnicodeString b(c.b);
        EXPECT_EQ(a.SortCompare(b), c.order);
        // Swapping the operands has to flip the result exactly, from 1 to -1 and back, or a sort
        // would depend on which side an element stands.
        EXPECT_EQ(b.SortCompare(a), -c.order);
        // Compare reports equality as 2, unlike strcmp, so a check of its result against 0 would
        // not find equal strings.
        EXPECT_EQ(a.Compare(b) == 2, c.order == 0);
        EXPECT_EQ(a == b, c.order == 0);
        EXPECT_EQ(a != b, c.order != 0);
        EXPECT_EQ(a < b, c.order < 0);
        EXPECT_EQ(b<a, c.order> 0);
    }
}

TEST(ZURUnicodeString, EmbeddedNulTakesPartInComparison) {
    const ZURUnicodeString withNul("a\0b", 3);
    const ZURUnicodeString a("a");
    // Read as C text both strings are a. Comparing over the stored lengths, 3 against 1, tells
    // them apart, and the longer one sorts after its own beginning.
    EXPECT_NE(withNul.Compare(a), 2);
    EXPECT_EQ(withNul.SortCompare(a), 1);
    EXPECT_TRUE(withNul != a);
}

TEST(ZURUnicodeString, EqualsEightBitTextWithNullAsEmpty) {
    const ZURUnicodeString empty;
    const ZURUnicodeString text("abc");
    // A typed variable makes the operators below take the null as 8-bit text. It has to behave as
    // "" does: equal to the empty string and different from abc.
    const char* none = nullptr;
    EXPECT_TRUE(empty == none);
    EXPECT_FALSE(empty != none);
    EXPECT_TRUE(empty == "");
    EXPECT_FALSE(text == none);
    EXPECT_TRUE(text != none);
    EXPECT_TRUE(text == "abc");
    EXPECT_TRUE(text != "abcd");
    EXPECT_TRUE(text != "ABC");
}

TEST(ZURUnicodeString, AssignsAndConcatenatesEveryOperandKind) {
    ZURUnicodeString s;
    s = "ab";
    EXPECT_EQ(s, "ab");
    s = ZURUnicodeChar('z');
    EXPECT_EQ(s, "z");
    // Assigning null empties the string, here dropping the z, while appending null further down
    // leaves the text as it was.
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "");

    s += ZURUnicodeString("a");
    s += "b";
    s += ZURUnicodeChar('c');
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "abc");

    const ZURUnicodeString base("x");
    EXPECT_EQ(base + ZURUnicodeString("y"), "xy");
    EXPECT_EQ(base + "yz", "xyz");
    EXPECT_EQ(base + ZURUnicodeChar('\xE9'), "x\xE9");
    EXPECT_EQ(base, "x") << "operator+ leaves its left operand alone";

    ZURUnicodeString self("ab");
    // The operand is the very string that grows. If its buffer were moved or its length updated
    // before the old bytes were copied, the result would not be abab.
    self += self;
    EXPECT_EQ(self, "abab");
}

TEST(ZURUnicodeString, BuildFromNumPrintsWithTheFormat) {
    struct IntCase {
        int value;
        const char* format;
        const char* expected;
    };
    // INT_MIN has no positive counterpart in int, so a conversion that negated the value before
    // printing its digits would overflow.
    const IntCase ints[] = {
        {42, "%d", "42"},
        {-7, "%d", "-7"},
        {INT_MIN, "%d", "-2147483648"},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.expected);
        // The old text shows that BuildFromNum replaces the contents and does not append to them.
        ZURUnicodeString s("old");
        s.BuildFromNum(c.value, c.format);
        EXPECT_EQ(s, c.expected);
    }
    struct RealCase {
        double value;
        const char* format;
        const char* expected;
    };
    // %g keeps six significant digits, hence 1.23457e+08 for 123456789. Sixteen digits still print
    // 0.1 as 0.1; seventeen would give 0.10000000000000001.
    const RealCase reals[] = {
        {0.5, "%g", "0.5"},       {123456789.0, "%g", "1.23457e+08"},
        {0.1, "%.16g", "0.1"},    {1.0 / 3.0, "%.16g", "0.3333333333333333"},
        {1e20, "%.16g", "1e+20"}, {-2.5e-7, "%g", "-2.5e-07"},
    };
    for (const RealCase& c : reals) {
        SCOPED_TRACE(c.expected);
        ZURUnicodeString s("old");
        s.BuildFromNum(c.value, c.format);
        EXPECT_EQ(s, c.expected);
    }
}

TEST(ZURUnicodeString, ConvertToNumReadsAnIntegerLikeScanf) {
    struct Case {
        const char* text;
        bool read;
        int expected;  // the untouched sentinel when nothing is read
    };
    constexpr int kUntouched = 12345;
    // Blanks and a plus sign may come first, and reading stops at the first character that cannot
    // continue the integer: -17x gives -17 and 12.7 gives 12. A lone minus sign has no digits and
    // counts as nothing read.
    const Case cases[] = {
        {"42", true, 42},
        {"  -17x", true, -17},
        {"+5", true, 5},
        {"12.7", true, 12},
        {"2147483647", true, INT_MAX},
        {"2147483648", true, INT_MAX},  // beyond 32 bits: the nearest bound
        {"-2147483649", true, INT_MIN},
        {"99999999999999999999999", true, INT_MAX},
        {"-99999999999999999999999", true, INT_MIN},
        {"", false, kUntouched},
        {"   ", false, kUntouched},
        {"x1", false, kUntouched},
        {"-", false, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set anew for each row, so that a conversion which stores 0 when it fails is caught.
        int value = kUntouched;
        EXPECT_EQ(ZURUnicodeString(c.text).ConvertToNum(&value, "%d") != 0, c.read);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(ZURUnicodeString, ConvertToNumReadsARealLikeScanf) {
    struct Case {
        const char* text;
        bool read;
        double expected;  // the untouched sentinel when nothing is read
    };
    constexpr double kUntouched = -777.0;
    // The comma ends the number, so 1,5 gives 1.0, and .25x shows that no digit is needed before
    // the point.
    const Case cases[] = {
        {"2.5", true, 2.5},         {" -1e3", true, -1000.0}, {"1,5", true, 1.0},
        {".25x", true, 0.25},       {"7", true, 7.0},         {"", false, kUntouched},
        {"abc", false, kUntouched}, {"-", false, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = kUntouched;
        EXPECT_EQ(ZURUnicodeString(c.text).ConvertToNum(&value, "%lf") != 0, c.read);
        // Exact equality is fair here, because the expected values, such as 2.5 and 0.25, have
        // exact binary forms.
        EXPECT_EQ(value, c.expected);
    }
}

// A host may switch the process to a decimal-comma locale; the text form of numbers must not
// follow it, or files written under one locale would not read back under another.
class ZURUnicodeStringCommaLocale : public lvrutltest::CommaLocaleTest {};

TEST_F(ZURUnicodeStringCommaLocale, NumbersKeepTheDecimalPoint) {
    // With a decimal comma in force, plain printf would write 0,5 and strtod would read 1,5 as
    // 1.5. The results 0.5 and 1.0 show that neither direction follows the locale.
    ZURUnicodeString s;
    s.BuildFromNum(0.5, "%g");
    EXPECT_EQ(s, "0.5");
    s.BuildFromNum(1.0 / 3.0, "%.16g");
    EXPECT_EQ(s, "0.3333333333333333");

    double value = 0.0;
    EXPECT_NE(ZURUnicodeString("2.75").ConvertToNum(&value, "%lf"), 0);
    EXPECT_EQ(value, 2.75);
    EXPECT_NE(ZURUnicodeString("1,5").ConvertToNum(&value, "%lf"), 0);
    EXPECT_EQ(value, 1.0) << "the comma is not a decimal separator";

    int integer = 0;
    EXPECT_NE(ZURUnicodeString("-42").ConvertToNum(&integer, "%d"), 0);
    EXPECT_EQ(integer, -42);
}

// Kept as size_t, so that kMax + 1 below is an ordinary count and not an int overflow.
constexpr std::size_t kMax = ZURUnicodeString::kMaxLength;

// Every length and position of a string is an int, so no string is longer than the largest one.
// The refusals come before anything is read or allocated.
TEST(ZURUnicodeString, RefusesToGrowPastTheLargestInt) {
    static_assert(kMax == static_cast<std::size_t>(INT_MAX), "lengths are ints");
    EXPECT_EQ(ZURUnicodeString(ZURUnicodeChar('x'), kMax + 1), "");
    // The array has three bytes with its NUL, far fewer than the count claims, so the constructor
    // must refuse on the count alone.
    const char few[] = "xy";
    EXPECT_EQ(ZURUnicodeString(few, kMax + 1), "");
    ZURUnicodeString s("ab");
    // Two bytes held and kMax - 1 more make kMax + 1, one too many. A refusal leaves the string as
    // it was.
    EXPECT_FALSE(s.Append(few, kMax - 1));
    EXPECT_EQ(s, "ab");
    EXPECT_TRUE(s.Append(few, 2));
    EXPECT_EQ(s, "abxy");
    // Appending nothing succeeds: false stands for a refusal, not for an unchanged string.
    EXPECT_TRUE(s.Append(ZURUnicodeString()));
    EXPECT_EQ(s, "abxy");
}

// A string of exactly the largest length: every position reads, and nothing grows it further.
TEST(ZURUnicodeString, AtTheLargestLengthEveryGrowthIsRefused) {
    // The string alone takes one byte less than 2 GiB; asking for 3 GiB leaves room beside it.
    if (const auto why = lvrutltest::WhyNotLargeMemory(std::size_t{3} << 30))
        GTEST_SKIP() << *why;
    ZURUnicodeString s(ZURUnicodeChar('a'), kMax);
    // An ASSERT, because the positions below mean nothing if the string was not built in full.
    ASSERT_EQ(s.GetLengthInByte(), INT_MAX);
    EXPECT_EQ(char(s[INT_MAX - 1]), 'a');
    EXPECT_EQ(s.FindPosition("a", INT_MAX - 1), INT_MAX - 1);
    // The last a is at INT_MAX - 1, so the last pair begins one earlier; the start of -1 makes
    // mode 2 search from the end.
    EXPECT_EQ(s.SearchSubString("aa", -1, 2), INT_MAX - 2);
    // Start plus count is INT_MAX + 7, which an int cannot hold. Three bytes remain from that
    // start, hence aaa.
    EXPECT_EQ(s.SubString(INT_MAX - 3, 10), "aaa");

    EXPECT_FALSE(s.Append("b", 1));
    // The += forms are judged by what they leave behind: the length and last byte checked after
    // them.
    s += 'b';
    s += "b";
    s += ZURUnicodeString("b");
    EXPECT_EQ(s.GetLengthInByte(), INT_MAX);
    EXPECT_EQ(char(s[INT_MAX - 1]), 'a');
    // Each of the 2047 runs of a MiB would grow by one byte.
    const std::size_t mib = std::size_t{1} << 20;
    // The replacement is refused as a whole: the count is 0 and the length unchanged, with no run
    // replaced on the way.
    EXPECT_EQ(s.ReplaceAll(ZURUnicodeString(ZURUnicodeChar('a'), mib),
                           ZURUnicodeString(ZURUnicodeChar('a'), mib + 1)),
              0);
    EXPECT_EQ(s.GetLengthInByte(), INT_MAX);
}

}  // namespace
