// The blank and token steps of the expression scanner, shared by the scanner, the parser and the
// tables that the compiler builds over them. The parser takes them for every character and every
// operator it tries, so they are defined here, in line, rather than reached through the exported
// tests. Pure functions over NUL-terminated text; any thread. Not installed.
#pragma once

#include "LVRUTLCommon/expression/internal/ExprCharClass.h"

namespace lvrutl::internal {

// The first character at or after p that is not a blank.
constexpr const char* ExprSkipBlanks(const char* p) {
    while (ExprIsBlank(*p))
        ++p;
    return p;
}

// Where token ends in p when p begins with it, ASCII letter case aside; null when it does not.
// Compares and measures the token in one walk. The empty token is at every p.
constexpr const char* ExprMatchToken(const char* p, const char* token) {
    for (; *token != '\0'; ++p, ++token) {
        if (ExprFoldCase(*p) != ExprFoldCase(*token))
            return nullptr;
    }
    return p;
}

// The end of the identifier that starts at p; p itself when none does.
constexpr const char* ExprIdentEnd(const char* p) {
    if (!ExprIsIdentStart(*p))
        return p;
    while (ExprIsIdentChar(*p))
        ++p;
    return p;
}

// token after blanks at *pp, the cursor moved past it; false, and *pp unchanged, when it is not
// there. *pp is not null.
constexpr bool ExprTakeToken(const char** pp, const char* token) {
    const char* end = ExprMatchToken(ExprSkipBlanks(*pp), token);
    if (end == nullptr)
        return false;
    *pp = end;
    return true;
}

}  // namespace lvrutl::internal
