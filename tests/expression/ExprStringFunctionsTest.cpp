#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/ParseOrFail.h"
#include "support/ScopedReports.h"

#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using lvrutltest::ParseOrFail;
using LVR = LVRUTLExpression;
using exprtest::Evaluate;
using exprtest::Tree;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One formula and the value it must give. The expected type is not stored here, so a table can
// hold only formulas of a single type.
struct TextCase {
    const char* text;
    ExprTestValue value;
};

// Makes the expected value a std::string rather than a pointer. The copy ends at the first NUL, so
// expected texts that contain one are built with Bytes instead.
std::string S(const char* text) {
    return text;
}

// Bytes that a C string literal cannot end in or hold: NULs and everything after them.
std::string Bytes(std::initializer_list<char> bytes) {
    return std::string(bytes);
}

// The value with every byte of a string, NULs included.
ExprTestValue AllBytesOf(LVRUTLExprValue* v) {
    // Values that are not strings have no byte length to respect and go through the shared
    // conversion.
    if (LVR::ExprValueType(v) != LVRUTL_TYPE_STRING)
        return exprtest::ValueOf(v);
    // The named local keeps the text alive while its bytes are copied. Passing the byte length
    // stops the copy from ending at an embedded NUL, so "a", NUL, "b" compares as three bytes.
    const ZURUnicodeString text = LVR::ExprValueString(v);
    return std::string(text.ConvertToChar(), static_cast<std::size_t>(text.GetLengthInByte()));
}

// Formulas using the string built-ins, evaluated from their text as hosts write them.
class ExprStringFunctions : public ::testing::Test {
protected:
    // These variables let formulas reach the edges of int without spelling the numbers out. The
    // least int is written as a subtraction because 2147483648 does not fit an int, so negating
    // that literal would give a wider type.
    ExprStringFunctions() {
        host.variables["nothing"] = std::monostate();
        host.variables["big"] = 2147483647;
        host.variables["least"] = -2147483647 - 1;
    }
    // Runs after the test body, when the values made on the chain have been handed back to it.
    ~ExprStringFunctions() override { LVR::ExprCleanup(&chain); }

    // Each case evaluates without a report to its value, whose type is the code's fixed type.
    void ExpectValues(const std::vector<TextCase>& cases, LVRUTL_EXPR_TYPE type) {
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.text);
            Tree tree(host, ParseOrFail(host, c.text));
            const lvrutltest::ScopedReports reports;
            LVRUTLExprValue* result = LVR::ExprValueNew(&chain);
            LVRUTL_EXPR_TYPE got = LVRUTL_TYPE_UNSET;
            EXPECT_TRUE(LVR::ExprEval(host.hooks(), host.ctx(), tree.get(), result, &got, &chain));
            EXPECT_EQ(got, type);
            EXPECT_EQ(AllBytesOf(result), c.value);
            LVR::ExprValueDelete(result, &chain);
            EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), type);
            EXPECT_THAT(reports.reports(), IsEmpty());
        }
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
};

// Arguments are measured as text: 1.5 has three characters and 1 < 2 becomes "true", hence 4. The
// raw literals leave escapes such as \xE9 and \0 for the formula parser to decode.
TEST_F(ExprStringFunctions, LengthCountsTheBytesOfTheStringForm) {
    ExpectValues(
        {
            {R"(strlen(""))", 0},
            {R"(strlen("abc"))", 3},
            {"strlen(12)", 2},
            {"strlen(1.5)", 3},
            {"strlen(1 < 2)", 4},
            {"strlen(nothing)", 0},
            {R"(strlen("\xE9t\xE9"))", 3},
            {"strlen(char(0))", 1},
            {R"(strlen("a" . char(0) . "b"))", 3},
            {R"(strlen("a\0b"))", 3},
        },
        LVRUTL_TYPE_INT);
}

// An empty search text is found at 0 by index and at the text's length by rindex, so "abc" gives
// 3. Matches may overlap: rindex finds "aa" in "aaa" at 1. The second argument of scan is a set of
// bytes, so " o" stops at the "o" at 4, before the space at 5.
TEST_F(ExprStringFunctions, SearchesGivePositionsFromZeroOrMinusOne) {
    ExpectValues(
        {
            {R"(index("banana", "an"))", 1},
            {R"(rindex("banana", "an"))", 3},
            {R"(index("banana", "x"))", -1},
            {R"(rindex("banana", "x"))", -1},
            {R"(index("banana", "banana"))", 0},
            {R"(rindex("banana", "banana"))", 0},
            {R"(index("ab", "abc"))", -1},
            {R"(rindex("ab", "abc"))", -1},
            {R"(index("abc", ""))", 0},
            {R"(rindex("abc", ""))", 3},
            {R"(index("", ""))", 0},
            {R"(rindex("", ""))", 0},
            {R"(index("", "a"))", -1},
            {R"(rindex("aaa", "aa"))", 1},
            {R"(index("Banana", "b"))", -1},
            {R"(index(31415, 41))", 2},
            {R"(scan("hello world", " o"))", 4},
            {R"(scan("abc", "xyz"))", -1},
            {R"(scan("abc", "cba"))", 0},
            {R"(scan("", "a"))", -1},
            {R"(scan("abc", ""))", -1},
            {R"(scan("a\xE9", "\xE9"))", 1},
            // A NUL byte is a byte like any other: the text after it is searched too.
            {R"(index("a" . char(0) . "b", "b"))", 2},
            {R"(rindex("b" . char(0) . "b", "b"))", 2},
            {R"(scan("a" . char(0) . "b", "b"))", 2},
            {R"(scan("a" . char(0) . "b", char(0)))", 1},
            {R"(scan("ab", char(0)))", -1},
        },
        LVRUTL_TYPE_INT);
}

// A negative start moves to 0 without shortening the count: -2 and 3 give "abc", not "a". The
// cases with big also cover a start plus count that would exceed int, such as 3 + 2147483647.
TEST_F(ExprStringFunctions, SubstrStaysInsideTheTextForAnyStartAndCount) {
    ExpectValues(
        {
            {R"(substr("abcdef", 2, 3))", S("cde")},
            {R"(substr("abcdef", 4, 10))", S("ef")},
            {R"(substr("abcdef", -2, 3))", S("abc")},
            {R"(substr("abcdef", 0, 6))", S("abcdef")},
            {R"(substr("abcdef", 5, 1))", S("f")},
            {R"(substr("abcdef", 6, 1))", S("")},
            {R"(substr("abcdef", 9, 2))", S("")},
            {R"(substr("abc", 1, -1))", S("")},
            {R"(substr("abc", 1, 0))", S("")},
            {R"(substr("", 0, 1))", S("")},
            {R"(substr(12345, 1, 2))", S("23")},
            {R"(substr("abcdef", 3, big))", S("def")},
            {R"(substr("abcdef", big, big))", S("")},
            {R"(substr("abcdef", big, 1))", S("")},
            {R"(substr("abcdef", least, 2))", S("ab")},
            {R"(substr("abcdef", 1, least))", S("")},
            {R"(substr("abcdef", least, least))", S("")},
            {R"(substr("abc", 1e10, 1))", S("a")},  // 1e10 as an integer is the least one
            {R"(substr("ab" . char(0) . "cd", 1, 3))", Bytes({'b', '\0', 'c'})},
        },
        LVRUTL_TYPE_STRING);
}

// Fields count from 0, and an index outside them gives the empty string, just as an empty field
// does. After a match only one character is skipped, so "a::b" split at "::" has ":b" as field 1.
// An empty separator leaves the whole text as field 0.
TEST_F(ExprStringFunctions, ParseGivesFieldNOrTheEmptyString) {
    ExpectValues(
        {
            {R"(parse("a,b,,c", ",", 0))", S("a")},
            {R"(parse("a,b,,c", ",", 1))", S("b")},
            {R"(parse("a,b,,c", ",", 2))", S("")},
            {R"(parse("a,b,,c", ",", 3))", S("c")},
            {R"(parse("a,b,,c", ",", 4))", S("")},
            {R"(parse("a,b", ",", -1))", S("")},
            {R"(parse("a,b", ",", 2))", S("")},
            {R"(parse("a,b,", ",", 2))", S("")},
            {R"(parse(",a", ",", 1))", S("a")},
            {R"(parse("abc", ",", 0))", S("abc")},
            {R"(parse("a::b", "::", 1))", S(":b")},
            {R"(parse("a,b", ",", big))", S("")},
            {R"(parse("a,b", ",", least))", S("")},
            {R"(parse("", ",", 0))", S("")},
            {R"(parse("abc", "", 0))", S("abc")},
            {R"(parse("abc", "", 1))", S("")},
            {R"(parse(3.25, ".", 1))", S("25")},
        },
        LVRUTL_TYPE_STRING);
}

// For char, 321 is 256 + 65 and -191 is 65 - 256, so both give "A". In the other direction ichar
// reads the first byte as signed: 0xE9 is 233, and 233 - 256 is -23.
TEST_F(ExprStringFunctions, CharacterCodesUseTheLowEightBitsAndSignedBytes) {
    ExpectValues(
        {
            {"char(65)", S("A")},
            {"char(321)", S("A")},
            {"char(-191)", S("A")},
            {"char(233)", S("\xE9")},
            {"char(-1)", S("\xFF")},
            {"char(0)", Bytes({'\0'})},
            {"char(least)", Bytes({'\0'})},
            {"char(big)", S("\xFF")},
            {"char(66.9)", S("B")},
        },
        LVRUTL_TYPE_STRING);
    // A second call is needed because ichar gives an int, and each call checks one type.
    ExpectValues(
        {
            {R"(ichar("A"))", 65},
            {R"(ichar("AB"))", 65},
            {R"(ichar(""))", 0},
            {R"(ichar("\xE9"))", -23},
            {R"(ichar("\x80"))", -128},
            {R"(ichar("\x7F"))", 127},
            {"ichar(char(200))", -56},
            {"ichar(12)", 49},
            {"ichar(nothing)", 0},
        },
        LVRUTL_TYPE_INT);
}

// Any other byte ends the trimming, even with blanks behind it: "\n x" keeps its space because the
// line feed comes first.
TEST_F(ExprStringFunctions, TrimsRemoveSpacesAndTabsOnly) {
    ExpectValues(
        {
            {R"(trim(" \t ab c \t "))", S("ab c")},
            {R"(trim("\n x"))", S("\n x")},
            {R"(trim("x\r\n"))", S("x\r\n")},
            {R"(trim("   "))", S("")},
            {R"(trim(""))", S("")},
            {R"(triml("  x  "))", S("x  ")},
            {R"(trimr("  x  "))", S("  x")},
            {R"(triml(" \t "))", S("")},
            {R"(trimr(" \t "))", S("")},
            {"trim(12)", S("12")},
            // Blanks are cut around NUL bytes, never at them.
            {R"(trim(" a" . char(0) . "b "))", Bytes({'a', '\0', 'b'})},
            {R"(trimr("a" . char(0) . " "))", Bytes({'a', '\0'})},
            {R"(triml(char(0) . " a"))", Bytes({'\0', ' ', 'a'})},
        },
        LVRUTL_TYPE_STRING);
}

// A failing argument fails the built-in without a report of its own.
TEST_F(ExprStringFunctions, FailingArgumentFailsTheCall) {
    // The division by zero sits in the first, second or third argument, depending on the formula.
    const char* const texts[] = {
        R"(strlen(1 / 0))",        R"(index("a", 1 / 0))", R"(substr("abc", 0, 1 / 0))",
        R"(parse("a", 1 / 0, 0))", R"(char(1 / 0))",       R"(trim(1 / 0))",
        R"(scan(1 / 0, "a"))",     R"(ichar(1 / 0))",      R"(rindex(1 / 0, "a"))",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Tree tree(host, ParseOrFail(host, text));
        const lvrutltest::ScopedReports reports;
        EXPECT_FALSE(Evaluate(host, tree.get(), &chain).ok);
        // The single entry with an empty subject belongs to the division; a further report from
        // the built-in would make the list too long.
        EXPECT_THAT(reports.ErrorSubjects(), ElementsAre(""));
    }
}

std::vector<std::string> FieldsOf(const ZURListValZURUnicodeString& list) {
    std::vector<std::string> fields;
    // The list is indexed from 1, so the last entry is at Size() itself.
    for (int i = 1; i <= list.Size(); ++i)
        fields.emplace_back(list[i].ConvertToChar(),
                            static_cast<std::size_t>(list[i].GetLengthInByte()));
    return fields;
}

// The number of fields is one more than the number of matches, so a trailing separator adds an
// empty field and an empty text still gives one. For "::" the match at 0 makes the next field
// start at 1, leaving ":", which is too short to match again.
TEST(ExprSplitString, FieldsStartOneCharacterAfterEachSeparator) {
    const struct {
        const char* text;
        const char* separator;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {"abc", ",", {"abc"}},
        {"a,b,", ",", {"a", "b", ""}},
        {",", ",", {"", ""}},
        {",,", ",", {"", "", ""}},
        {"", ",", {""}},
        {"a::b", "::", {"a", ":b"}},
        {"a::", "::", {"a", ":"}},
        {"::", "::", {"", ":"}},
        {"a b", " ", {"a", "b"}},
        {"abc", "", {"abc"}},
        {"", "", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + c.separator);
        // Each case needs its own list, because splitting adds to what a list already holds.
        ZURListValZURUnicodeString list;
        EXPECT_TRUE(LVR::SplitString(c.text, c.separator, list));
        EXPECT_EQ(FieldsOf(list), c.fields);
    }
}

TEST(ExprSplitString, AppendsBehindTheEntriesAlreadyThere) {
    ZURListValZURUnicodeString list;
    list.Append("kept");
    EXPECT_TRUE(LVR::SplitString("x;y", ";", list));
    // Splitting an empty text is not a no-op: it adds the empty entry expected between the two
    // "x", "y" pairs.
    EXPECT_TRUE(LVR::SplitString("", ";", list));
    EXPECT_TRUE(LVR::SplitString("x;y", ";", list));
    EXPECT_THAT(FieldsOf(list), ElementsAre("kept", "x", "y", "", "x", "y"));
}

}  // namespace
