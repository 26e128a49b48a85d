// The character classes and the blank and token steps of the expression scanner, shared by the
// scanner's tests, the parser and the tables that the compiler builds over them. The parser takes
// them for every character and every operator it tries, so they are defined here, in line, rather
// than reached through the exported tests. Pure functions over NUL-terminated text; any thread.
// Not installed.
#pragma once

namespace lvrutl::internal {

// Blanks are the space and the tab; line ends and other control characters are not.
constexpr bool ExprIsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr bool ExprIsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An identifier starts with an ASCII letter, the underscore or a byte from 0x80 to 0xFF.
constexpr bool ExprIsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// ... and goes on with those and the ASCII digits.
constexpr bool ExprIsIdentChar(char c) {
    return ExprIsIdentStart(c) || ExprIsDigit(c);
}

// The first character at or after p that is not a blank.
constexpr const char* ExprSkipBlanks(const char* p) {
    while (ExprIsBlank(*p))
        ++p;
    return p;
}

// Upper-case ASCII letters as lower case; every other byte as it is.
constexpr char ExprFoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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
