// LVRUTLExpressionParse: the lexical tests of the expression language. Each test looks at the text
// under a cursor and either recognises one item there and moves the cursor past it, or leaves the
// cursor exactly as it was. The tests keep no state: any number of threads may scan at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

#include <cstdint>

class ZURUnicodeString;

// The result of every scanner test and of every parser function.
enum LVRUTL_PARSE_STATUS : std::int32_t {
    // Recognised (or parsed); the cursor is past the item.
    LVRUTL_PARSE_OK = 0,
    // The item is not at the cursor; the cursor is unchanged and nothing was reported.
    LVRUTL_PARSE_NOMATCH = 1,
    // The item starts at the cursor but is malformed; the failure has been reported.
    LVRUTL_PARSE_ERROR = 2,
};

// Text is a NUL-terminated byte string, one byte per character; pp is the address of the caller's
// pointer into it. Blanks are the space and the tab only. Every test except ParseTestWhitespace
// skips blanks first; on LVRUTL_PARSE_NOMATCH the skipped blanks are forgotten with the rest. A
// null pp or *pp is text with nothing in it. No test reads past the terminating NUL.
class LVRUTL_API LVRUTLExpressionParse {
public:
    LVRUTLExpressionParse() = default;
    LVRUTLExpressionParse& operator=(const LVRUTLExpressionParse&) { return *this; }
    LVRUTLExpressionParse& operator=(LVRUTLExpressionParse&&) noexcept { return *this; }

    // One or more blanks right at the cursor; the cursor moves past the last of them.
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseTestWhitespace(const char** pp);
    // Nothing but blanks before the end of the text; the cursor moves onto the NUL.
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseTestEOL(const char** pp);
    // token as a plain prefix, ASCII letter case ignored: "<" matches "<=", "or" matches "order".
    // A null token matches nothing.
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseTestToken(const char** pp, const char* token);
    // As ParseTestToken, but the keyword must not run on into an identifier character: "or"
    // matches "or(" and "OR x", not "order".
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseTestKeyword(const char** pp, const char* keyword);
    // token followed by nothing but blanks; the cursor moves onto the NUL.
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseTestTokenEOL(const char** pp, const char* token);

    // identifier := ( letter | '_' | byte 0x80-0xFF ) { letter | digit | '_' | byte 0x80-0xFF }
    // On a match the name replaces the contents of *ident, which is allocated with new when null
    // (the caller owns and deletes it). On LVRUTL_PARSE_NOMATCH ident is untouched. A null ident
    // recognises the name without delivering it.
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseTestIdent(const char** pp,
                                                            ZURUnicodeString** ident);

    // A number in strtod's syntax, read in the C locale whatever the process locale is. *number
    // is always written: 0.0 on LVRUTL_PARSE_NOMATCH. A null number is not written.
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseTestNumber(const char** pp, double* number);

    // string := quote { character | escape } quote, quote being " or ' and the other one an
    // ordinary character. The text replaces the contents of *text, allocated with new when null
    // (the caller owns and deletes it); on LVRUTL_PARSE_NOMATCH text is untouched. A literal
    // without its closing quote or with an unknown escape gives LVRUTL_PARSE_ERROR after one
    // report of severity 2 naming the input from the caller's cursor: the cursor stays, and
    // *text holds the characters read before the fault. A null text recognises the literal
    // without delivering it.
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseTestString(const char** pp,
                                                             ZURUnicodeString** text);

    // The value of a hexadecimal digit character ('0'-'9', 'A'-'F', 'a'-'f'); -1 for any other c.
    [[nodiscard]] static int ParseToDigit(int c);
};
