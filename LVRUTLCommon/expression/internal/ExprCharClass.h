// The character classes of the expression language: blanks, digits, identifier characters and
// the letter case that names and words ignore. The scanner, the parser, the dump, the values and
// the string built-ins all read text by these, so that a name the scanner takes is the name the
// dump writes bare and a blank is the same byte everywhere. Pure functions; any thread. Not
// installed.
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

// Upper-case ASCII letters as lower case; every other byte as it is.
constexpr char ExprFoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace lvrutl::internal
