// LVRUTLCharFunctions: classification and ASCII case conversion of one 8-bit character, the same
// on every platform and in every locale. Bytes 0x80-0xFF count as letters (alphanumeric,
// alphabetic, printable) but never as upper case, lower case or punctuation, and case conversion
// leaves them unchanged. Stateless and reentrant.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API LVRUTLCharFunctions {
public:
    LVRUTLCharFunctions() = default;
    LVRUTLCharFunctions& operator=(const LVRUTLCharFunctions&) { return *this; }
    LVRUTLCharFunctions& operator=(LVRUTLCharFunctions&&) noexcept { return *this; }

    static bool CharIsAlnum(char c);
    static bool CharIsAlpha(char c);
    static bool CharIsCntrl(char c);
    static bool CharIsDigit(char c);
    static bool CharIsLower(char c);
    static bool CharIsPrint(char c);
    static bool CharIsPunct(char c);
    static bool CharIsSpace(char c);
    static bool CharIsUpper(char c);
    static bool CharIsXDigit(char c);
    static char CharToLower(char c);
    static char CharToUpper(char c);
};
