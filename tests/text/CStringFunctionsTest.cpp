/*
 * Pins the results of null-tolerant C string helpers: three-way comparisons, the predicates built
 * on the same ordering, allocation and duplication, in-place character translation, and blank
 * trimming. Most tests walk a table of inputs and expected results, with a trace text so that a
 * failure names the row that caused it. The comparison tests come first and fix exact values; the
 * predicate test then uses those comparisons as its reference. Blocks obtained from the allocating
 * helpers go back through CStringFree, which takes the address of the pointer. Helpers that write
 * in place are given a writable copy, because string literals must not be modified.
 */
#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

using CS = LVRUTLCStringFunctions;

// One row for a comparison without a bound. The expected value is the exact result, not just its
// sign, so a helper that returned a byte difference such as 23 would fail.
struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

// One row for a bounded comparison. At most n characters of a and b decide the result.
struct BoundedCase {
    const char* a;
    const char* b;
    unsigned long long n;
    int expected;
};

// Null has to be handled before std::string is built, since constructing one from a null pointer
// is undefined. Null prints without quotes, which keeps it apart from the empty string, printed as
// two quotes.
std::string Describe(const char* s) {
    return s == nullptr ? "null" : "\"" + std::string(s) + "\"";
}

std::string Describe(const char* a, const char* b) {
    return Describe(a) + " vs " + Describe(b);
}

// Strings that exercise nulls, the empty string, prefixes, case and bytes above 0x7F.
const char* const kSamples[] = {nullptr, "",        "a",    "A",   "ab",   "aB",   "a_",
                                "abc",   "abc\xE9", "abcd", "ABC", "\xE9", "\xC9", "z"};

}  // namespace

// Null orders before the empty string, and characters compare as signed 8-bit values. For
// "abc\xE9" against "abc" the first three characters agree, then 0xE9, read as -23, meets the NUL,
// read as 0, so the longer string is the smaller one.
TEST(CStringFunctions, CompareUsesNullRulesAndSignedByteOrder) {
    const CompareCase cases[] = {
        {nullptr, nullptr, 0},
        {nullptr, "", -1},
        {"", nullptr, 1},
        {nullptr, "a", -1},
        {"", "", 0},
        {"abc", "abc", 0},
        {"abc", "abz", -1},  // -1, not the
                             // difference of the
                             // bytes
        {"abz", "abc", 1},
        {"abc", "abcd", -1},  // a shorter string that begins the longer one
        {"abcd", "abc", 1},
        {"abc\xE9", "abc", -1},  // 0xE9 orders before the NUL
        {"abc", "abc\xE9", 1},
        {"\x80", "\x7F", -1},  // 0x80 is the smallest character
        {"\xFF", "\x01", -1},
        {"\xFF", "\x80", 1},
        {"B", "a", -1},  // case-sensitive byte order
        {"a", "A", 1},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(Describe(c.a, c.b));
        EXPECT_EQ(CS::CStringCompare(c.a, c.b), c.expected);
    }
}

// The direction of folding matters for the characters between the two letter ranges. In "a_"
// against "aB" the underscore is 0x5F and 'B' is 0x42, giving 1; folding to lower case would
// compare 0x5F with 0x62 and give -1. Bytes above 0x7F are compared as they stand: 0xE9 is -23 and
// 0xC9 is -55, so the first is greater.
TEST(CStringFunctions, CompareNCFoldsOnlyAsciiLowerCaseToUpper) {
    const CompareCase cases[] = {
        {nullptr, nullptr, 0}, {nullptr, "", -1},     {"", nullptr, 1},
        {"HELLO", "hello", 0}, {"hello", "HELLO", 0}, {"Hello", "hellp", -1},
        {"a_", "aB", 1},  // '_' orders after every letter once letters are upper case
        {"a[", "AZ", 1},       {"a`", "Az", 1},       {"a@", "AA", -1},
        {"\xE9", "\xC9", 1},  // no folding above 0x7F
        {"\xC9", "\xE9", -1},  {"abc", "ABCD", -1},   {"ABC\xE9", "abc", -1},
        {"abc", "abd", -1},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(Describe(c.a, c.b));
        EXPECT_EQ(CS::CStringCompareNC(c.a, c.b), c.expected);
    }
}

// A difference counts only when it lies inside the bound. "abcdef" and "abcxyz" are equal for n =
// 3, but n = 4 reaches 'd' against 'x' and gives -1. In the same way "abc\xE9" and "abc" differ
// only once n = 4 brings in the byte that meets the NUL.
TEST(CStringFunctions, BoundedCompareStopsAtTheBound) {
    const BoundedCase cases[] = {
        {nullptr, nullptr, 5, 0},    {nullptr, "abc", 0, -1},  // null rules come before the bound
        {"abc", nullptr, 0, 1},      {"abc", "xyz", 0, 0},      {"abcdef", "abcxyz", 3, 0},
        {"abcdef", "abcxyz", 4, -1}, {"abc", "abc", 10, 0},  // a common NUL inside the bound
        {"ab", "abc", 3, -1},        {"abc\xE9", "abc", 4, -1}, {"abc\xE9", "abc", 3, 0},
    };
    for (const BoundedCase& c : cases) {
        SCOPED_TRACE(Describe(c.a, c.b) + " n=" + std::to_string(c.n));
        EXPECT_EQ(CS::CStringNCmp(c.a, c.b, c.n), c.expected);
    }
}

// The bound and the folding have to work together: "ABCdef" and "abcXYZ" match over three
// characters, then 'D' against 'X' gives -1 at n = 4. A bound of 100 on three-letter strings still
// ends at their common NUL.
TEST(CStringFunctions, BoundedCompareNCFoldsWithinTheBound) {
    const BoundedCase cases[] = {
        {nullptr, "abc", 0, -1}, {"ABCdef", "abcXYZ", 3, 0}, {"ABCdef", "abcXYZ", 4, -1},
        {"a_x", "aBx", 2, 1},    {"\xE9x", "\xC9x", 1, 1},   {"abc", "ABC", 100, 0},
    };
    for (const BoundedCase& c : cases) {
        SCOPED_TRACE(Describe(c.a, c.b) + " n=" + std::to_string(c.n));
        EXPECT_EQ(CS::CStringNCmpNC(c.a, c.b, c.n), c.expected);
    }
}

TEST(CStringFunctions, BoundedCompareReadsNoFurtherThanTheBound) {
    // Neither buffer is NUL-terminated: the walk must stop after n characters.
    const char a[3] = {'a', 'b', 'c'};
    // Differs from a in the case of the first letter alone, so the folding comparison gives 0
    // while the case-sensitive one compares 0x61 with 0x41 and gives 1.
    const char b[3] = {'A', 'b', 'c'};
    EXPECT_EQ(CS::CStringNCmp(a, a, sizeof a), 0);
    EXPECT_EQ(CS::CStringNCmpNC(a, b, sizeof a), 0);
    EXPECT_EQ(CS::CStringNCmp(a, b, sizeof a), 1);
}

// The second string sets how many characters are compared, so the argument order matters:
// "temperature" matches "temp", but "te" does not. An empty second string leaves nothing to
// compare and matches any string that is not null. When the first string ends early, its NUL takes
// part in the comparison: 0 against 'm' gives -1, while 0 against 0xE9, read as -23, gives 1.
TEST(CStringFunctions, PrefixCompareMatchesTheLengthOfTheSecondString) {
    const CompareCase sensitive[] = {
        {nullptr, nullptr, 0},
        {nullptr, "", -1},
        {"", nullptr, 1},
        {"temperature", "temp", 0},
        {"temp", "temp", 0},
        {"anything", "", 0},
        {"", "", 0},
        {"te", "temp", -1},   // a shorter than b never matches
        {"te", "te\xE9", 1},  // NUL against a byte above 0x7F
        {"TEMPERATURE", "temp", -1},
        {"tempo", "temx", -1},
    };
    for (const CompareCase& c : sensitive) {
        SCOPED_TRACE(Describe(c.a, c.b));
        EXPECT_EQ(CS::CStringComparePrefix(c.a, c.b), c.expected);
    }
    // The folding variant keeps the null rules and the role of the second string. In the last row
    // the first bytes already differ, because -23 is greater than -55 and neither is folded.
    const CompareCase insensitive[] = {
        {nullptr, "", -1},
        {"", nullptr, 1},
        {"TEMPERATURE", "temp", 0},
        {"temperature", "TEMP", 0},
        {"anything", "", 0},
        {"te", "TEMP", -1},
        {"a_", "aB", 1},
        {"\xE9t\xE9", "\xC9", 1},
    };
    for (const CompareCase& c : insensitive) {
        SCOPED_TRACE(Describe(c.a, c.b));
        EXPECT_EQ(CS::CStringCompareNcPrefix(c.a, c.b), c.expected);
    }
}

TEST(CStringFunctions, ThreeWayResultsAreExactAndAntisymmetric) {
    // Pairs every sample with every sample, itself included. On those diagonal pairs the
    // antisymmetry checks can hold only if the result is 0, since it must equal its own negation.
    for (const char* a : kSamples) {
        for (const char* b : kSamples) {
            SCOPED_TRACE(Describe(a, b));
            // A bound of 2 is short enough to make some different samples equal, such as "abc" and
            // "abcd", so the bounded functions are checked on cut comparisons as well as on
            // complete ones.
            const int results[] = {CS::CStringCompare(a, b), CS::CStringCompareNC(a, b),
                                   CS::CStringNCmp(a, b, 2), CS::CStringNCmpNC(a, b, 2)};
            for (int result : results) {
                EXPECT_TRUE(result == -1 || result == 0 || result == 1) << result;
            }
            EXPECT_EQ(CS::CStringCompare(a, b), -CS::CStringCompare(b, a));
            EXPECT_EQ(CS::CStringCompareNC(a, b), -CS::CStringCompareNC(b, a));
            EXPECT_EQ(CS::CStringNCmp(a, b, 2), -CS::CStringNCmp(b, a, 2));
            EXPECT_EQ(CS::CStringNCmpNC(a, b, 2), -CS::CStringNCmpNC(b, a, 2));
        }
    }
}

// The three-way functions serve as the reference here, so this test proves agreement and not the
// ordering itself. An error shared by a predicate and its comparison would pass; the tables above
// and the named cases below guard against that.
TEST(CStringFunctions, PredicatesFollowTheirThreeWayComparison) {
    for (const char* a : kSamples) {
        for (const char* b : kSamples) {
            SCOPED_TRACE(Describe(a, b));
            const int cmp = CS::CStringCompare(a, b);
            EXPECT_EQ(CS::CStringEQ(a, b), cmp == 0);
            EXPECT_EQ(CS::CStringNE(a, b), cmp != 0);
            EXPECT_EQ(CS::CStringLT(a, b), cmp < 0);
            EXPECT_EQ(CS::CStringLE(a, b), cmp <= 0);
            EXPECT_EQ(CS::CStringGT(a, b), cmp > 0);
            EXPECT_EQ(CS::CStringGE(a, b), cmp >= 0);
            const int cmpNC = CS::CStringCompareNC(a, b);
            EXPECT_EQ(CS::CStringEQNC(a, b), cmpNC == 0);
            EXPECT_EQ(CS::CStringNENC(a, b), cmpNC != 0);
            const int prefix = CS::CStringComparePrefix(a, b);
            EXPECT_EQ(CS::CStringEqPrefix(a, b), prefix == 0);
            EXPECT_EQ(CS::CStringNePrefix(a, b), prefix != 0);
            EXPECT_EQ(CS::CStringEqNcPrefix(a, b), CS::CStringCompareNcPrefix(a, b) == 0);
        }
    }
}

// Literal answers that do not depend on a three-way result. They also fix that null equals null,
// is less than the empty string, and does not begin with the empty string.
TEST(CStringFunctions, PredicatesOnNamedCases) {
    EXPECT_TRUE(CS::CStringEQ(nullptr, nullptr));
    EXPECT_TRUE(CS::CStringLT(nullptr, ""));
    EXPECT_FALSE(CS::CStringEQ(nullptr, ""));
    EXPECT_TRUE(CS::CStringEQNC("Name", "nAME"));
    EXPECT_TRUE(CS::CStringEqPrefix("temperature", "temp"));
    EXPECT_TRUE(CS::CStringEqNcPrefix("TEMPERATURE", "temp"));
    EXPECT_FALSE(CS::CStringEqPrefix("te", "temp"));
    EXPECT_TRUE(CS::CStringNePrefix("te", "temp"));
    EXPECT_TRUE(CS::CStringEqPrefix("anything", ""));
    EXPECT_FALSE(CS::CStringEqPrefix(nullptr, ""));
}

TEST(CStringFunctions, AllocReturnsRoomForTheTerminator) {
    // The argument counts characters without the terminator, so zero still yields a block with one
    // usable byte instead of null.
    char* block = CS::CStringAlloc(0);
    ASSERT_NE(block, nullptr);
    block[0] = '\0';  // the one byte is ours to write
    CS::CStringFree(&block);

    block = CS::CStringAlloc(5);
    ASSERT_NE(block, nullptr);
    // Six bytes are the five letters and the terminator, which fills exactly the room that a
    // request for 5 must provide.
    std::memcpy(block, "hello", 6);
    EXPECT_STREQ(block, "hello");
    CS::CStringFree(&block);
}

TEST(CStringFunctions, AllocOfAnUnrepresentableSizeIsNull) {
    // n + 1 overflows: no block can hold it, and nothing may be written through a bad size.
    EXPECT_EQ(CS::CStringAlloc(std::numeric_limits<unsigned long long>::max()), nullptr);
    // The source holds just one letter and its NUL, so the size has to be rejected before any
    // copying starts.
    EXPECT_EQ(CS::CStringNDup("x", std::numeric_limits<unsigned long long>::max()), nullptr);
}

TEST(CStringFunctions, DupCopiesIntoNewStorage) {
    EXPECT_EQ(CS::CStringDup(nullptr), nullptr);
    char source[] = "copy me";
    char* copy = CS::CStringDup(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    // Changing the source after the copy shows that the duplicate does not share its storage.
    source[0] = 'X';
    EXPECT_STREQ(copy, "copy me");
    CS::CStringFree(&copy);

    // An empty source gives an allocated empty string, unlike a null source, which gives null. A
    // caller can therefore tell the two apart, and has a block to free in the first case.
    char* empty = CS::CStringDup("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    CS::CStringFree(&empty);
}

TEST(CStringFunctions, NDupCopiesExactlyNBytesAndTerminates) {
    EXPECT_EQ(CS::CStringNDup(nullptr, 3), nullptr);

    char* first = CS::CStringNDup("ab", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "a");
    CS::CStringFree(&first);

    // A NUL among the n bytes is copied like any byte and does not stop the copy.
    const char source[] = {'a', '\0', 'b'};
    char* copy = CS::CStringNDup(source, sizeof source);
    ASSERT_NE(copy, nullptr);
    // With n = 3 the terminator belongs at index 3. The comparison uses memcmp over all four bytes
    // because a string comparison would end at the NUL copied to index 1.
    const char expected[] = {'a', '\0', 'b', '\0'};
    EXPECT_EQ(std::memcmp(copy, expected, sizeof expected), 0);
    CS::CStringFree(&copy);

    // Zero bytes from a valid source still produce a block holding just the terminator.
    char* none = CS::CStringNDup("abc", 0);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none, "");
    CS::CStringFree(&none);
}

// Both kinds of null are accepted: no pointer to clear, and a pointer that is already null.
TEST(CStringFunctions, FreeReleasesAndClearsTheCallersPointer) {
    CS::CStringFree(nullptr);
    char* none = nullptr;
    CS::CStringFree(&none);
    EXPECT_EQ(none, nullptr);

    char* block = CS::CStringDup("x");
    ASSERT_NE(block, nullptr);
    CS::CStringFree(&block);
    EXPECT_EQ(block, nullptr);
    CS::CStringFree(&block);  // a second release is harmless once the pointer is null
}

// Characters are mapped by position: the one found at index i of from becomes the one at index i
// of to, or the last one of to when to is shorter. With from "ab" and to "xy", "banana" turns b
// into y and a into x and leaves n alone, giving "yxnxnx".
TEST(CStringFunctions, ReplaceTranslatesEachCharacterOnce) {
    struct Case {
        const char* s;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"banana", "an", "o", "booooo"},  // to shorter than from: its last character
        {"banana", "ab", "xy", "yxnxnx"},
        {"abc", "ab", "bc", "bcc"},      // what the translation writes is not translated again
        {"aaa", "aa", "xy", "xxx"},      // the first occurrence in from decides
        {"banana", "an", "", "banana"},  // no character to write: unchanged
        {"banana", "", "xyz", "banana"},
        {"", "a", "b", ""},
        {"caf\xE9", "\xE9", "e", "cafe"},
        {"a-b-c", "-", "\xFF",
         "a\xFF"
         "b\xFF"
         "c"},
    };
    // The translation is called through an object here, while the other helpers in these tests are
    // called through the class name.
    LVRUTLCStringFunctions functions;
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.s) + " from " + Describe(c.from) + " to " + Describe(c.to));
        // The translation works in place and keeps the length, so the whole std::string can be
        // compared afterwards.
        std::string buffer = c.s;
        functions.CStringReplace(buffer.data(), c.from, c.to);
        EXPECT_EQ(buffer, c.expected);
    }
}

// The search value is an int compared with the signed character value, so a byte above 0x7F must
// be passed as a negative number: 0xE9 is 233 - 256 = -23. The replacement is narrowed instead:
// 0x100 + '-' is 301, whose low 8 bits are 45, the code of '-'.
TEST(CStringFunctions, ReplaceCharMatchesTheSignedByteValue) {
    struct Case {
        const char* s;
        int from;
        int to;
        const char* expected;
    };
    const Case cases[] = {
        {"caf\xE9 \xE9t\xE9", -23, 'e', "cafe ete"},
        {"caf\xE9", 233, 'e', "caf\xE9"},  // 0xE9 reads as -23, never 233
        {"a.b.c", '.', '/', "a/b/c"},
        {"a.b", '.', 0x100 + '-', "a-b"},  // only the low 8 bits of to are written
        {"a.b", '.', -23,
         "a\xE9"
         "b"},
        {"abc", 0, 'x', "abc"},  // the terminator is not part of the string
        {"", 'a', 'b', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.s) + " from " + std::to_string(c.from));
        std::string buffer = c.s;
        CS::CStringReplaceChar(buffer.data(), c.from, c.to);
        EXPECT_EQ(std::string(buffer.c_str()), c.expected);
    }
}

TEST(CStringFunctions, TrimsCutSpaceAndTabOnly) {
    struct Case {
        const char* s;
        const char* both;
        const char* leading;
        const char* trailing;
    };
    const Case cases[] = {
        {" \t x y \t ", "x y", "x y \t ", " \t x y"},
        {"\n x", "\n x", "\n x", "\n x"},  // a line feed is not a blank
        {"x\r\n", "x\r\n", "x\r\n", "x\r\n"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"word", "word", "word", "word"},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.s));
        // Each trim starts from its own fresh copy, because a written NUL would change the input
        // of the next one.
        std::string both = c.s;
        EXPECT_STREQ(CS::CStringTrim(both.data()), c.both);

        std::string leading = c.s;
        char* start = CS::CStringTrimLeading(leading.data());
        EXPECT_STREQ(start, c.leading);
        // The overload for constant text must find the same start in the same buffer.
        EXPECT_EQ(start, CS::CStringTrimLeading(static_cast<const char*>(leading.data())));
        EXPECT_EQ(leading, c.s);  // the leading trim writes nothing

        std::string trailing = c.s;
        // The trailing trim returns the pointer it was given, since it moves the end of the string
        // and not its start.
        EXPECT_EQ(CS::CStringTrimTrailing(trailing.data()), trailing.data());
        EXPECT_STREQ(trailing.c_str(), c.trailing);
    }
}

TEST(CStringFunctions, TrimWritesOneNulAfterTheLastNonBlank) {
    // The characters sit at these indexes: x at 3, the inner blank at 4, y at 5, and trailing
    // blanks from 6 to 8. The trim returns index 3 and writes its NUL at index 6.
    char text[] = " \t x y \t ";
    char* start = CS::CStringTrim(text);
    EXPECT_EQ(start, text + 3);
    EXPECT_EQ(text[6], '\0');
    EXPECT_EQ(text[7], '\t');  // the blanks after the written NUL are left as they were
    EXPECT_EQ(text[1], '\t');

    // An all-blank string yields its terminator and the buffer is not written.
    char blanks[] = " \t ";
    char* end = CS::CStringTrim(blanks);
    EXPECT_EQ(end, blanks + 3);
    EXPECT_STREQ(blanks, " \t ");
}
