/*
 * Checks the character classes and case conversions over bytes 0 to 255. A table ties each class
 * predicate to a letter and to the number of bytes it must accept. One test compares the letters
 * collected for bytes at the range edges, another counts the whole byte range, so an error away
 * from the edges still shows up as a wrong count.
 */
#include "LVRUTLCommon/text/LVRUTLCharFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using CF = LVRUTLCharFunctions;

// Going through unsigned char keeps the value within two digits; a negative char would otherwise
// widen to something like 0xFFFFFFE9.
std::string Hex(char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    return text;
}

// Each class with the letter that stands for it in the boundary table and its size over all 256
// bytes.
struct CharClass {
    char letter;
    const char* name;
    bool (*predicate)(char);
    int size;
};

// The added 128 stands for the bytes 0x80 to 0xFF, which count as alphabetic, alphanumeric and
// printable but as neither upper nor lower case. The 33 control characters are 0x00 to 0x1F plus
// 0x7F.
const CharClass kClasses[] = {
    {'n', "alnum", CF::CharIsAlnum, 62 + 128}, {'a', "alpha", CF::CharIsAlpha, 52 + 128},
    {'c', "cntrl", CF::CharIsCntrl, 33},       {'d', "digit", CF::CharIsDigit, 10},
    {'l', "lower", CF::CharIsLower, 26},       {'p', "print", CF::CharIsPrint, 95 + 128},
    {'u', "punct", CF::CharIsPunct, 32},       {'s', "space", CF::CharIsSpace, 6},
    {'U', "upper", CF::CharIsUpper, 26},       {'x', "xdigit", CF::CharIsXDigit, 22},
};

// The letters of the classes c belongs to, in the order of kClasses.
std::string ClassesOf(char c) {
    std::string letters;
    for (const CharClass& charClass : kClasses) {
        if (charClass.predicate(c)) {
            letters += charClass.letter;
        }
    }
    return letters;
}

// A byte and the letters of every class it belongs to.
struct ClassCase {
    char c;
    const char* classes;
};

int CountBytes(bool (*predicate)(char)) {
    int count = 0;
    // The counter is an int because an 8-bit one could never reach 256 and end the loop.
    for (int byte = 0; byte < 256; ++byte) {
        count += predicate(static_cast<char>(byte)) ? 1 : 0;
    }
    return count;
}

}  // namespace

TEST(CharFunctions, ClassifiesAtEveryRangeBoundary) {
    const ClassCase cases[] = {
        {'\0', "c"},     {'\x08', "c"},   {'\t', "cs"},    {'\n', "cs"},   {'\v', "cs"},
        {'\r', "cs"},    {'\x0E', "c"},   {'\x1F', "c"},   {' ', "ps"},    {'!', "pu"},
        {'/', "pu"},     {'0', "ndpx"},   {'9', "ndpx"},   {':', "pu"},    {'@', "pu"},
        {'A', "napUx"},  {'F', "napUx"},  {'G', "napU"},   {'Z', "napU"},  {'[', "pu"},
        {'_', "pu"},     {'`', "pu"},     {'a', "nalpx"},  {'f', "nalpx"}, {'g', "nalp"},
        {'z', "nalp"},   {'{', "pu"},     {'~', "pu"},     {'\x7F', "c"},  {'\x80', "nap"},
        {'\xC9', "nap"}, {'\xE9', "nap"}, {'\xFF', "nap"},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(Hex(c.c));
        EXPECT_EQ(ClassesOf(c.c), c.classes);
    }
}

TEST(CharFunctions, ClassSizesOverAllBytes) {
    for (const CharClass& charClass : kClasses) {
        SCOPED_TRACE(charClass.name);
        EXPECT_EQ(CountBytes(charClass.predicate), charClass.size);
    }
}

// Letters move by 0x20 between the cases, as 'A' 0x41 and 'a' 0x61 do; every other byte must come
// back unchanged from both conversions.
TEST(CharFunctions, CaseConversionTouchesOnlyAsciiLetters) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        SCOPED_TRACE(Hex(c));
        if (c >= 'A' && c <= 'Z') {
            EXPECT_EQ(CF::CharToLower(c), static_cast<char>(c + 0x20));
            EXPECT_EQ(CF::CharToUpper(c), c);
        } else if (c >= 'a' && c <= 'z') {
            EXPECT_EQ(CF::CharToUpper(c), static_cast<char>(c - 0x20));
            EXPECT_EQ(CF::CharToLower(c), c);
        } else {
            EXPECT_EQ(CF::CharToLower(c), c);
            EXPECT_EQ(CF::CharToUpper(c), c);
        }
    }
}
