/*
 * Runs the scanning functions of LVRUTLExpressionParse on short inputs and checks the status they
 * return, how far they move the cursor and what they deliver. ScanWith puts an input in a heap
 * block of its own, hands one function a cursor to it and returns the status with the distance
 * moved, which ExpectScan compares with a table row. A match moves the cursor past the item and
 * its leading blanks, while no match or a malformed literal leaves it where it was. The string
 * literal tests go through ScanString, which also copies and frees the delivered string, and their
 * fixture records reports, so that they can tell silent outcomes from reported ones.
 */
#include "LVRUTLCommon/expression/LVRUTLExpressionParse.h"

#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include "support/CommaLocale.h"
#include "support/ScopedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Scanner = LVRUTLExpressionParse;

// A copy of the input in a heap block of exactly its size, so that the address sanitizer catches
// a read past the terminating NUL.
class ExactText {
public:
    // The length comes from size(), not from a search for a NUL, so an input with a NUL inside
    // would be copied whole. The extra byte is the terminator that c_str() guarantees, and it is
    // the last byte of the block.
    explicit ExactText(const std::string& s) : bytes_(new char[s.size() + 1]) {
        std::memcpy(bytes_.get(), s.c_str(), s.size() + 1);
    }
    // The pointer is good only as long as this object lives, because the block is freed with it.
    const char* get() const { return bytes_.get(); }

private:
    std::unique_ptr<char[]> bytes_;
};

// Holds a distance instead of a cursor, since the scanned block is already freed when the caller
// looks at the result.
struct Scan {
    LVRUTL_PARSE_STATUS status;
    std::ptrdiff_t advance;
};

// Test is any callable that takes a const char** and returns a status: a scanning function itself,
// or a lambda that binds its further arguments. The distance is worked out while text still owns
// the block, so both pointers are valid in the subtraction.
template <typename Test>
Scan ScanWith(const std::string& input, Test test) {
    const ExactText text(input);
    const char* p = text.get();
    const LVRUTL_PARSE_STATUS status = test(&p);
    return {status, p - text.get()};
}

// Takes the length from the string instead of stopping at a NUL, so the three bytes of "a\0b"
// compare as three.
std::string Bytes(const ZURUnicodeString& s) {
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

// Records every report the library makes while a test runs.
class ScannerReports : public ::testing::Test {
protected:
    lvrutltest::ScopedReports reports_;
};

// One input with the expected outcome; advance counts bytes from the start of the input, blanks
// included.
struct PlainCase {
    std::string input;
    LVRUTL_PARSE_STATUS status;
    std::ptrdiff_t advance;
};

// Uses EXPECT, not ASSERT, so a wrong status still lets the distance be checked and the caller's
// loop go on. The input in c is not compared.
void ExpectScan(const Scan& got, const PlainCase& c) {
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.advance, c.advance);
}

// Only space and tab count as blanks. A line break, vertical tab or form feed stops the scan, so "
// \n" moves by 1 and "\n " does not match at all.
TEST(ExprScanner, WhitespaceNeedsABlankRightAtTheCursor) {
    const PlainCase cases[] = {
        {"x", LVRUTL_PARSE_NOMATCH, 0},    {"   x", LVRUTL_PARSE_OK, 3},
        {" \t \t", LVRUTL_PARSE_OK, 4},    {"", LVRUTL_PARSE_NOMATCH, 0},
        {"\n ", LVRUTL_PARSE_NOMATCH, 0},  {"\r", LVRUTL_PARSE_NOMATCH, 0},
        {"\v\f", LVRUTL_PARSE_NOMATCH, 0}, {" \n", LVRUTL_PARSE_OK, 1},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE("input \"" + c.input + "\"");
        ExpectScan(ScanWith(c.input, Scanner::ParseTestWhitespace), c);
    }
}

// Unlike the whitespace test, this one matches the empty text, with a distance of 0. Blanks passed
// on the way to a failure are given back: "  \r" ends with the cursor at 0, not 2.
TEST(ExprScanner, EndOfLineAllowsOnlyBlanksBeforeTheNul) {
    const PlainCase cases[] = {
        {"  \t", LVRUTL_PARSE_OK, 3},    {"", LVRUTL_PARSE_OK, 0},
        {"\n", LVRUTL_PARSE_NOMATCH, 0}, {"  \r", LVRUTL_PARSE_NOMATCH, 0},
        {" x", LVRUTL_PARSE_NOMATCH, 0}, {"x  ", LVRUTL_PARSE_NOMATCH, 0},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE("input \"" + c.input + "\"");
        ExpectScan(ScanWith(c.input, Scanner::ParseTestEOL), c);
    }
}

// A table row for the functions that look for a given text; token may be null where the test and
// its trace allow for it.
struct TokenCase {
    const char* token;
    PlainCase scan;
};

// A token matches even when more of a longer one follows: "<" takes 1 byte of "<=", and "or" takes
// 2 of "order", so code that tries operators in turn must try the longer one first. Blanks count
// in the distance, as in " \tAnD", 2 + 3 = 5. The byte D8 without its top bit is 'X', so the row
// with "x" fails if the comparison drops that bit.
TEST(ExprScanner, TokenIsACaseInsensitivePrefixAfterBlanks) {
    const TokenCase cases[] = {
        {"**", {"*", LVRUTL_PARSE_NOMATCH, 0}},    {"**", {" ** 2", LVRUTL_PARSE_OK, 3}},
        {"<", {"<=", LVRUTL_PARSE_OK, 1}},         {"<=", {"<", LVRUTL_PARSE_NOMATCH, 0}},
        {"or", {"order", LVRUTL_PARSE_OK, 2}},     {"and", {" \tAnD", LVRUTL_PARSE_OK, 5}},
        {"(", {"\n(", LVRUTL_PARSE_NOMATCH, 0}},   {"x", {"\xD8", LVRUTL_PARSE_NOMATCH, 0}},
        {"\xE9", {"\xE9t", LVRUTL_PARSE_OK, 1}},   {"(", {"", LVRUTL_PARSE_NOMATCH, 0}},
        {nullptr, {"x", LVRUTL_PARSE_NOMATCH, 0}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(std::string("token \"") + (c.token ? c.token : "(null)") + "\" on \"" +
                     c.scan.input + "\"");
        ExpectScan(ScanWith(c.scan.input,
                            [&](const char** pp) { return Scanner::ParseTestToken(pp, c.token); }),
                   c.scan);
    }
}

// After the keyword, a letter, digit, underscore or high byte means that the word goes on, and
// nothing matches. A parenthesis, dot, blank, newline or the end of the text ends it. The byte
// after the keyword is only looked at, not consumed: "  OR x" moves by 2 + 2 = 4.
TEST(ExprScanner, KeywordMustNotRunOnIntoAnIdentifier) {
    const TokenCase cases[] = {
        {"and", {"ANDY", LVRUTL_PARSE_NOMATCH, 0}},    {"and", {"AND(1)", LVRUTL_PARSE_OK, 3}},
        {"or", {"order", LVRUTL_PARSE_NOMATCH, 0}},    {"or", {"or(", LVRUTL_PARSE_OK, 2}},
        {"or", {"  OR x", LVRUTL_PARSE_OK, 4}},        {"and", {"and", LVRUTL_PARSE_OK, 3}},
        {"and", {"and_", LVRUTL_PARSE_NOMATCH, 0}},    {"and", {"and9", LVRUTL_PARSE_NOMATCH, 0}},
        {"and", {"and\xE9", LVRUTL_PARSE_NOMATCH, 0}}, {"cat", {"cat.", LVRUTL_PARSE_OK, 3}},
        {"eq", {"eq\n", LVRUTL_PARSE_OK, 2}},          {"and", {"an", LVRUTL_PARSE_NOMATCH, 0}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(std::string("keyword \"") + c.token + "\" on \"" + c.scan.input + "\"");
        ExpectScan(
            ScanWith(c.scan.input,
                     [&](const char** pp) { return Scanner::ParseTestKeyword(pp, c.token); }),
            c.scan);
    }
}

// Token and end of line match together or not at all. In ")  x" the parenthesis and the blanks are
// passed before the x is seen, yet the cursor goes back to 0.
TEST(ExprScanner, TokenAtEndOfLineLeavesTheCursorOnTheNul) {
    const TokenCase cases[] = {
        {")", {")  ", LVRUTL_PARSE_OK, 3}},    {")", {")  x", LVRUTL_PARSE_NOMATCH, 0}},
        {")", {" \t)", LVRUTL_PARSE_OK, 3}},   {")", {")\n", LVRUTL_PARSE_NOMATCH, 0}},
        {"]", {")", LVRUTL_PARSE_NOMATCH, 0}}, {"end", {"END\t", LVRUTL_PARSE_OK, 4}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(std::string("token \"") + c.token + "\" on \"" + c.scan.input + "\"");
        ExpectScan(
            ScanWith(c.scan.input,
                     [&](const char** pp) { return Scanner::ParseTestTokenEOL(pp, c.token); }),
            c.scan);
    }
}

// The expected text is a std::string so that it can hold NUL bytes. It is empty for no match as
// well as for an empty literal, so the status has to tell these apart.
struct TextCase {
    std::string input;
    LVRUTL_PARSE_STATUS status;
    std::ptrdiff_t advance;
    std::string text;
};

// Distances are in bytes, so the two bytes of a UTF-8 letter count as 2 and "caf\xC3\xA9" as 5.
// Leading blanks count in the distance but stay out of the text, whose case is kept: " \tAbc def"
// moves by 5 and gives "Abc".
TEST(ExprScanner, IdentifierStartsWithALetterUnderscoreOrHighByte) {
    const TextCase cases[] = {
        {"9abc", LVRUTL_PARSE_NOMATCH, 0, ""},
        {"_x9+1", LVRUTL_PARSE_OK, 3, "_x9"},
        {" \tAbc def", LVRUTL_PARSE_OK, 5, "Abc"},
        {"caf\xC3\xA9 = 1", LVRUTL_PARSE_OK, 5, "caf\xC3\xA9"},
        {"\xE9t\xE9", LVRUTL_PARSE_OK, 3, "\xE9t\xE9"},
        {"a.b", LVRUTL_PARSE_OK, 1, "a"},
        {"(a)", LVRUTL_PARSE_NOMATCH, 0, ""},
        {"\na", LVRUTL_PARSE_NOMATCH, 0, ""},
        {"", LVRUTL_PARSE_NOMATCH, 0, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE("input \"" + c.input + "\"");
        // Starting from null makes the function create the string, which then belongs to the
        // caller and is deleted at the end of the loop.
        ZURUnicodeString* ident = nullptr;
        const Scan got =
            ScanWith(c.input, [&](const char** pp) { return Scanner::ParseTestIdent(pp, &ident); });
        ExpectScan(got, {c.input, c.status, c.advance});
        if (c.status != LVRUTL_PARSE_OK) {
            EXPECT_EQ(ident, nullptr) << "no string is made when nothing matched";
            continue;
        }
        ASSERT_NE(ident, nullptr);
        EXPECT_EQ(Bytes(*ident), c.text);
        delete ident;
    }
}

// Both text-delivering tests share one contract for the caller's string.
TEST(ExprScanner, TextTestsReuseTheCallersStringAndLeaveItAloneOnNoMatch) {
    using TextTest = LVRUTL_PARSE_STATUS (*)(const char**, ZURUnicodeString**);
    // Both match texts deliver "ab" and are consumed to their end, which lets the last check
    // expect the cursor on the NUL.
    const struct {
        const char* name;
        TextTest test;
        const char* match;
        const char* noMatch;
    } tests[] = {
        {"ident", Scanner::ParseTestIdent, "ab", "9"},
        {"string", Scanner::ParseTestString, "'ab'", "ab"},
    };
    for (const auto& t : tests) {
        SCOPED_TRACE(t.name);
        // This string lives on the stack, so the function must write into it and neither delete it
        // nor point slot elsewhere.
        ZURUnicodeString existing("previous text");
        ZURUnicodeString* slot = &existing;

        const char* p = t.noMatch;
        EXPECT_EQ(t.test(&p, &slot), LVRUTL_PARSE_NOMATCH);
        EXPECT_EQ(slot, &existing);
        EXPECT_EQ(Bytes(existing), "previous text");

        p = t.match;
        EXPECT_EQ(t.test(&p, &slot), LVRUTL_PARSE_OK);
        EXPECT_EQ(slot, &existing) << "an existing string is reused, not replaced";
        EXPECT_EQ(Bytes(existing), "ab");

        // The earlier match moved p to the end, so it is set back before the text is scanned
        // again.
        p = t.match;
        EXPECT_EQ(t.test(&p, nullptr), LVRUTL_PARSE_OK) << "a null output only skips the item";
        EXPECT_EQ(*p, '\0');
    }
}

// The value is also checked for no match, where 0.0 is expected.
struct NumberCase {
    std::string input;
    LVRUTL_PARSE_STATUS status;
    std::ptrdiff_t advance;
    double value;
};

// An exponent without digits is left unread, so "1e+" moves by 1, while the point in "1." is
// taken. A sign belongs to the number. Leading white space may include a newline here, as in "\t\n
// 8", which the other tests refuse. A value too large for a double still matches and reads as
// infinity.
TEST(ExprScanner, NumberFollowsStrtodSyntax) {
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {".5e1", LVRUTL_PARSE_OK, 4, 5.0},     {"0x1A", LVRUTL_PARSE_OK, 4, 26.0},
        {"abc", LVRUTL_PARSE_NOMATCH, 0, 0.0}, {"  3.25)", LVRUTL_PARSE_OK, 6, 3.25},
        {"12abc", LVRUTL_PARSE_OK, 2, 12.0},   {"1e", LVRUTL_PARSE_OK, 1, 1.0},
        {"1e+", LVRUTL_PARSE_OK, 1, 1.0},      {"1.", LVRUTL_PARSE_OK, 2, 1.0},
        {"-2.5", LVRUTL_PARSE_OK, 4, -2.5},    {"+7", LVRUTL_PARSE_OK, 2, 7.0},
        {"\t\n 8", LVRUTL_PARSE_OK, 4, 8.0},   {"INFinity+", LVRUTL_PARSE_OK, 8, inf},
        {"-inf", LVRUTL_PARSE_OK, 4, -inf},    {"1e999", LVRUTL_PARSE_OK, 5, inf},
        {".", LVRUTL_PARSE_NOMATCH, 0, 0.0},   {"-", LVRUTL_PARSE_NOMATCH, 0, 0.0},
        {"\n", LVRUTL_PARSE_NOMATCH, 0, 0.0},  {"", LVRUTL_PARSE_NOMATCH, 0, 0.0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE("input \"" + c.input + "\"");
        // No row expects 99, so a function that leaves the output unwritten is caught, also when
        // nothing matches.
        double number = 99.0;
        const Scan got = ScanWith(
            c.input, [&](const char** pp) { return Scanner::ParseTestNumber(pp, &number); });
        ExpectScan(got, {c.input, c.status, c.advance});
        EXPECT_EQ(number, c.value);
    }
}

// Kept out of the table because NaN is unequal to itself, so EXPECT_EQ on the value could not
// pass.
TEST(ExprScanner, NumberReadsNotANumber) {
    double number = 0.0;
    const Scan got =
        ScanWith("NaN;", [&](const char** pp) { return Scanner::ParseTestNumber(pp, &number); });
    EXPECT_EQ(got.status, LVRUTL_PARSE_OK);
    EXPECT_EQ(got.advance, 3);
    EXPECT_TRUE(std::isnan(number));
}

// A host may run in a locale whose decimal separator is a comma; formulas still use the point.
TEST(ExprScanner, NumberIgnoresTheProcessLocale) {
    // Must be in place before the scan; a machine without such a locale skips the test instead of
    // failing it.
    const lvrutltest::ScopedCommaLocale comma;
    if (comma.unavailable() != nullptr)
        GTEST_SKIP() << comma.unavailable();
    double number = 0.0;
    // A reading by the comma locale would stop at the point, giving 1 and a distance of 1. The
    // comma after 1.5 must end the number, not continue it.
    const Scan got =
        ScanWith("1.5,2", [&](const char** pp) { return Scanner::ParseTestNumber(pp, &number); });
    EXPECT_EQ(got.status, LVRUTL_PARSE_OK);
    EXPECT_EQ(got.advance, 3);
    EXPECT_EQ(number, 1.5);
}

TEST(ExprScanner, EveryTestTreatsAMissingTextAsEmpty) {
    const char* none = nullptr;
    // Covers both ways for a text to be missing: no cursor at all, and a cursor that holds null.
    for (const char** pp : {static_cast<const char**>(nullptr), &none}) {
        SCOPED_TRACE(pp == nullptr ? "null cursor" : "cursor on null");
        double number = 99.0;
        ZURUnicodeString* text = nullptr;
        EXPECT_EQ(Scanner::ParseTestWhitespace(pp), LVRUTL_PARSE_NOMATCH);
        // Here a missing text differs from an empty one, which ParseTestEOL accepts.
        EXPECT_EQ(Scanner::ParseTestEOL(pp), LVRUTL_PARSE_NOMATCH);
        EXPECT_EQ(Scanner::ParseTestToken(pp, ""), LVRUTL_PARSE_NOMATCH);
        EXPECT_EQ(Scanner::ParseTestKeyword(pp, "and"), LVRUTL_PARSE_NOMATCH);
        EXPECT_EQ(Scanner::ParseTestTokenEOL(pp, ")"), LVRUTL_PARSE_NOMATCH);
        EXPECT_EQ(Scanner::ParseTestIdent(pp, &text), LVRUTL_PARSE_NOMATCH);
        EXPECT_EQ(Scanner::ParseTestNumber(pp, &number), LVRUTL_PARSE_NOMATCH);
        EXPECT_EQ(Scanner::ParseTestString(pp, &text), LVRUTL_PARSE_NOMATCH);
        // The number is set to 0 even without a text, while no string is created and the null
        // cursor stays null.
        EXPECT_EQ(number, 0.0);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(none, nullptr);
    }
}

// Runs ParseTestString on input; the delivered string, if any, is returned in *text.
Scan ScanString(const std::string& input, std::string* text, bool* allocated) {
    // Starts as null so that a string seen afterwards was made by this call.
    ZURUnicodeString* out = nullptr;
    const Scan got =
        ScanWith(input, [&](const char** pp) { return Scanner::ParseTestString(pp, &out); });
    *allocated = out != nullptr;
    // *text is written only when a string came back, so callers pass in an empty one. *allocated
    // is what separates an empty literal from no literal.
    if (out != nullptr) {
        *text = Bytes(*out);
        delete out;
    }
    return got;
}

using ExprScannerString = ScannerReports;

// The other kind of quote is plain text inside a literal, and so are raw newlines and control
// bytes. The quotes count in the distance but are not delivered: "\"it's\"" moves by 6 and gives 4
// bytes.
TEST_F(ExprScannerString, LiteralsEndAtTheirOwnQuote) {
    const TextCase cases[] = {
        {"\"it's\"", LVRUTL_PARSE_OK, 6, "it's"},
        {"'say \"hi\"'", LVRUTL_PARSE_OK, 10, "say \"hi\""},
        {"  \t'a' + 1", LVRUTL_PARSE_OK, 6, "a"},
        {"\"\"", LVRUTL_PARSE_OK, 2, ""},
        {"'caf\xC3\xA9\n\x01'x", LVRUTL_PARSE_OK, 9, "caf\xC3\xA9\n\x01"},
        {"abc", LVRUTL_PARSE_NOMATCH, 0, ""},
        {"`a`", LVRUTL_PARSE_NOMATCH, 0, ""},
        {"\n'a'", LVRUTL_PARSE_NOMATCH, 0, ""},
        {"", LVRUTL_PARSE_NOMATCH, 0, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE("input " + c.input);
        std::string text;
        bool allocated = false;
        ExpectScan(ScanString(c.input, &text, &allocated), {c.input, c.status, c.advance});
        // The empty literal must deliver an empty string, not null.
        EXPECT_EQ(allocated, c.status == LVRUTL_PARSE_OK);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_TRUE(reports_.empty());
}

// Each escape sits between < and >, so one that swallows or drops a neighbour shows in the text.
// The input is always six bytes: two quotes, the two brackets, the backslash and its letter.
TEST_F(ExprScannerString, SimpleEscapes) {
    const struct {
        char letter;
        char value;
    } escapes[] = {
        {'"', '\x22'}, {'\'', '\x27'}, {'?', '\x3F'}, {'\\', '\x5C'}, {'a', '\x07'}, {'b', '\x08'},
        {'e', '\x1B'}, {'f', '\x0C'},  {'n', '\x0A'}, {'r', '\x0D'},  {'t', '\x09'}, {'v', '\x0B'},
    };
    for (const auto& e : escapes) {
        const std::string input = std::string("'<\\") + e.letter + ">'";
        SCOPED_TRACE("input " + input);
        std::string text;
        bool allocated = false;
        ExpectScan(ScanString(input, &text, &allocated), {input, LVRUTL_PARSE_OK, 6});
        EXPECT_EQ(text, std::string("<") + e.value + ">");
    }
    EXPECT_TRUE(reports_.empty());
}

// An octal escape takes at most three digits and stops before an 8: "\\1012" is octal 101, 'A',
// and then '2'. A hexadecimal one takes every hexadecimal digit that follows. Only the low eight
// bits remain: octal 777 is 511 and gives FF, octal 400 is 256 and gives 0, and 0x141 gives 0x41.
// The 25-digit rows exceed 64 bits, so the value may lose its high bits but must not stick at a
// maximum, which would give FF instead of 'A'.
TEST_F(ExprScannerString, NumericEscapesKeepTheLowEightBits) {
    // Expected texts such as "\x07" "a" are split because the C++ compiler would read the a as
    // another hexadecimal digit. Those with a NUL byte are built with an explicit length, since a
    // plain literal would end there.
    const TextCase cases[] = {
        {"'\\101'", LVRUTL_PARSE_OK, 6, "A"},
        {"'\\1012'", LVRUTL_PARSE_OK, 7, "A2"},
        {"'\\7a'", LVRUTL_PARSE_OK, 5,
         "\x07"
         "a"},
        {"'\\18'", LVRUTL_PARSE_OK, 5,
         "\x01"
         "8"},
        {"'\\777'", LVRUTL_PARSE_OK, 6, "\xFF"},
        {"'\\400'", LVRUTL_PARSE_OK, 6, std::string(1, '\0')},
        {"'a\\0b'", LVRUTL_PARSE_OK, 6, std::string("a\0b", 3)},
        {"'\\x41'", LVRUTL_PARSE_OK, 6, "A"},
        {"'\\x141'", LVRUTL_PARSE_OK, 7, "A"},
        {"'\\xfF'", LVRUTL_PARSE_OK, 6, "\xFF"},
        {"'\\x4g'", LVRUTL_PARSE_OK, 6, "\x04g"},
        {"'\\x0000000000000000000000041'", LVRUTL_PARSE_OK, 29, "A"},
        {"'\\xFFFFFFFFFFFFFFFFFFFFFFF41'", LVRUTL_PARSE_OK, 29, "A"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE("input " + c.input);
        std::string text;
        bool allocated = false;
        ExpectScan(ScanString(c.input, &text, &allocated), {c.input, c.status, c.advance});
        EXPECT_EQ(text, c.text);
    }
    EXPECT_TRUE(reports_.empty());
}

// Every malformed literal: the cursor stays, the characters read so far are kept, and one
// report of severity 2 names the input from the caller's cursor, blanks included.
TEST_F(ExprScannerString, MalformedLiteralsAreReportedOnce) {
    // An escape that cannot be read adds nothing, but a numeric one cut off by the end of the text
    // still counts: in "'\\12" octal 12 is 10, a newline, and it is kept though the closing quote
    // is absent. The x of a hexadecimal escape must be lower case, and 8 and 9 start no octal one.
    const struct {
        std::string input;
        std::string partial;
    } cases[] = {
        {"\"abc", "abc"},   {"'", ""},
        {"  'ab\\", "ab"},  {"'\\x", ""},
        {"'\\xg'", ""},     {"'\\X41'", ""},
        {"'\\q'", ""},      {"'\\8'", ""},
        {"'\\9'", ""},      {"'a\\ b'", "a"},
        {"'\\\xE9'", ""},   {"'\\12", "\n"},
        {"'\\x4", "\x04"},  {"'\\1\\2", "\x01\x02"},
        {"\"a\nb", "a\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("input " + c.input);
        // The fixture collects reports for the whole test, so without this the count of one would
        // fail from the second row on.
        reports_.Clear();
        std::string text;
        bool allocated = false;
        ExpectScan(ScanString(c.input, &text, &allocated), {c.input, LVRUTL_PARSE_ERROR, 0});
        // A string is handed over on an error too, so callers have to free it then as well.
        EXPECT_TRUE(allocated);
        EXPECT_EQ(text, c.partial);
        // ASSERT, because the lines below index the first report.
        ASSERT_EQ(reports_.reports().size(), 1u);
        EXPECT_EQ(reports_.reports()[0].severity, 2);
        EXPECT_EQ(reports_.reports()[0].subject(), c.input);
        EXPECT_TRUE(lvrutltest::OnlySubject(reports_.reports()[0]));
    }
}

// Includes the characters next to each digit range: '/' and ':' around 0 to 9, '@' and '`' just
// before the letters, 'G' and 'g' just after F. The argument is an int, and '0' + 256 and 'a' -
// 256 would turn into digits if it were cut to a char before the ranges are tested.
TEST(ExprScanner, ParseToDigitGivesHexadecimalDigitValues) {
    const struct {
        int c;
        int value;
    } cases[] = {
        {'0', 0},  {'9', 9},  {'a', 10},  {'f', 15},       {'A', 10},       {'F', 15}, {'G', -1},
        {'g', -1}, {'/', -1}, {':', -1},  {'@', -1},       {'`', -1},       {'x', -1}, {' ', -1},
        {0, -1},   {-1, -1},  {0xE9, -1}, {'0' + 256, -1}, {'a' - 256, -1},
    };
    for (const auto& c : cases) {
        // Shows the code as a number, since several of the values are not printable characters.
        SCOPED_TRACE("c = " + std::to_string(c.c));
        EXPECT_EQ(Scanner::ParseToDigit(c.c), c.value);
    }
}

}  // namespace
