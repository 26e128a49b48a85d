/*
 * Table-driven checks of white-space trimming and of the predicate for blank text. Inputs and
 * results of trimming are turned into std::string first, so a comparison covers the length and NUL
 * bytes as well as the visible text.
 */
#include "LVRUTLCommon/text/LVRUTLStringFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SF = LVRUTLStringFunctions;

// The length comes from GetLengthInByte, not from a terminator; otherwise " a\0b " would end at
// its NUL and the last trimming case would lose the b.
std::string Text(const ZURUnicodeString& s) {
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

}  // namespace

TEST(StringFunctions, TrimStringCutsWhiteSpaceAtBothEnds) {
    struct Case {
        ZURUnicodeString s;
        std::string expected;
    };
    // The lengths 5 and 3 in the last case are explicit because a literal with a NUL would
    // otherwise be cut there.
    const Case cases[] = {
        {"\t line \r\n", "line"},
        {"    ", ""},
        {"", ""},
        {"x", "x"},
        {" a \t b ", "a \t b"},  // inner white space stays
        {"\v\fx\x0E", "x\x0E"},  // 0x0E is not white space
        {"\x08x\x08", "\x08x\x08"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // bytes above 0x7F are never white space
        {ZURUnicodeString(" a\0b ", 5), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + Text(c.s) + "\"");
        EXPECT_EQ(Text(SF::trimString(c.s)), c.expected);
    }
}

TEST(StringFunctions, IsEmptyOrFilledWithSpaces) {
    struct Case {
        const char* s;
        bool expected;
    };
    const Case cases[] = {
        {"", true},     {" ", true},  {"   ", true},   {" \t\r\n ", true},
        {" x ", false}, {"x", false}, {"\xA0", false}, {"  .", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.s + "\"");
        EXPECT_EQ(SF::IsEmptyOrFilledWithSpaces(c.s), c.expected);
    }
}
