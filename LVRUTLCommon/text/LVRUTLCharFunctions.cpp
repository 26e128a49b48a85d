/*
 * Sorts single bytes into character classes and converts ASCII case by fixed numeric ranges, with
 * no locale lookup. The tests compare unsigned byte values, and the broader classes are built from
 * the narrower ones, so a change to the digit, letter or high-byte test also shifts the
 * alphanumeric and punctuation results.
 */
#include "LVRUTLCommon/text/LVRUTLCharFunctions.h"

namespace {

// The character as its byte value 0x00-0xFF, whatever the signedness of char.
unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

// Both bounds are inclusive. Where char is signed, comparing it directly would read 0xE9 as -23
// and miss the range.
bool InRange(char c, unsigned char first, unsigned char last) {
    return Byte(c) >= first && Byte(c) <= last;
}

bool IsHighByte(char c) {
    return Byte(c) >= 0x80;
}

constexpr int kCaseOffset = 'a' - 'A';

}  // namespace

bool LVRUTLCharFunctions::CharIsAlnum(char c) {
    return CharIsDigit(c) || CharIsAlpha(c);
}

bool LVRUTLCharFunctions::CharIsAlpha(char c) {
    return CharIsUpper(c) || CharIsLower(c) || IsHighByte(c);
}

bool LVRUTLCharFunctions::CharIsCntrl(char c) {
    return InRange(c, 0x00, 0x1F) || Byte(c) == 0x7F;
}

bool LVRUTLCharFunctions::CharIsDigit(char c) {
    return InRange(c, '0', '9');
}

bool LVRUTLCharFunctions::CharIsLower(char c) {
    return InRange(c, 'a', 'z');
}

bool LVRUTLCharFunctions::CharIsPrint(char c) {
    return InRange(c, 0x20, 0x7E) || IsHighByte(c);
}

// Printable ASCII that is neither the space nor alphanumeric.
bool LVRUTLCharFunctions::CharIsPunct(char c) {
    return InRange(c, 0x21, 0x7E) && !CharIsAlnum(c);
}

bool LVRUTLCharFunctions::CharIsSpace(char c) {
    return Byte(c) == ' ' || InRange(c, 0x09, 0x0D);
}

bool LVRUTLCharFunctions::CharIsUpper(char c) {
    return InRange(c, 'A', 'Z');
}

bool LVRUTLCharFunctions::CharIsXDigit(char c) {
    return CharIsDigit(c) || InRange(c, 'a', 'f') || InRange(c, 'A', 'F');
}

char LVRUTLCharFunctions::CharToLower(char c) {
    // Only 'A' to 'Z' reach the addition, so the sum stays within ASCII: 'Z' is 90 and gives 122.
    return CharIsUpper(c) ? static_cast<char>(c + kCaseOffset) : c;
}

char LVRUTLCharFunctions::CharToUpper(char c) {
    return CharIsLower(c) ? static_cast<char>(c - kCaseOffset) : c;
}
