#include "LVRUTLCommon/expression/LVRUTLExpressionParse.h"

#include "LVRUTLCommon/expression/internal/ExprReport.h"
#include "LVRUTLCommon/expression/internal/ExprScanText.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/text/LVRUTLCharFunctions.h"
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <array>

namespace {

using Chars = LVRUTLCharFunctions;
using lvrutl::internal::ExprIsIdentChar;
using lvrutl::internal::ExprIsIdentStart;
using lvrutl::internal::ExprMatchToken;
using lvrutl::internal::ExprReport;
using lvrutl::internal::ExprSkipBlanks;

// The text after the blanks at *pp, or null when there is no text at all.
const char* SkipBlanks(const char* const* pp) {
    if (pp == nullptr || *pp == nullptr) {
        return nullptr;
    }
    return ExprSkipBlanks(*pp);
}

// The end of token at p, or null when p does not begin with it.
const char* MatchToken(const char* p, const char* token) {
    if (p == nullptr || token == nullptr) {
        return nullptr;
    }
    return ExprMatchToken(p, token);
}

// The string that receives a scanned text, emptied: the caller's, one made for the caller, or
// scratch when the caller wants no text.
ZURUnicodeString& PrepareOutput(ZURUnicodeString** slot, ZURUnicodeString& scratch) {
    if (slot == nullptr) {
        return scratch;
    }
    if (*slot == nullptr) {
        *slot = new ZURUnicodeString;
    }
    **slot = "";
    return **slot;
}

char ByteOf(int code) {
    return static_cast<char>(static_cast<unsigned char>(code & 0xFF));
}

int DigitValue(char c) {
    return LVRUTLExpressionParse::ParseToDigit(static_cast<unsigned char>(c));
}

bool IsOctalDigit(char c) {
    const int value = DigitValue(c);
    return value >= 0 && value < 8;
}

struct SimpleEscape {
    char letter;
    char value;
};

constexpr std::array<SimpleEscape, 12> kSimpleEscapes{{
    {'"', '\x22'},
    {'\'', '\x27'},
    {'?', '\x3F'},
    {'\\', '\x5C'},
    {'a', '\x07'},
    {'b', '\x08'},
    {'e', '\x1B'},
    {'f', '\x0C'},
    {'n', '\x0A'},
    {'r', '\x0D'},
    {'t', '\x09'},
    {'v', '\x0B'},
}};

// hex-escape := 'x' hexdigit { hexdigit }, every digit taken, the low 8 bits kept. Keeping only
// the low bits while accumulating gives the same byte without overflowing on long digit runs.
bool ReadHexEscape(const char** p, ZURUnicodeString& out) {
    if (DigitValue(**p) < 0) {
        return false;
    }
    int code = 0;
    for (; DigitValue(**p) >= 0; ++*p) {
        code = (code * 16 + DigitValue(**p)) & 0xFF;
    }
    out += ZURUnicodeChar(ByteOf(code));
    return true;
}

// octal-escape := octdigit [ octdigit [ octdigit ] ], the low 8 bits kept ("\777" is 0xFF).
void ReadOctalEscape(const char** p, ZURUnicodeString& out) {
    int code = 0;
    for (int taken = 0; taken < 3 && IsOctalDigit(**p); ++taken, ++*p) {
        code = code * 8 + DigitValue(**p);
    }
    out += ZURUnicodeChar(ByteOf(code));
}

// Reads the escape whose backslash *p has just passed, appends its character and moves *p past
// it. False for an escape that is not in the language.
bool ReadEscape(const char** p, ZURUnicodeString& out) {
    const char letter = **p;
    if (letter == 'x') {
        ++*p;
        return ReadHexEscape(p, out);
    }
    if (IsOctalDigit(letter)) {
        ReadOctalEscape(p, out);
        return true;
    }
    for (const SimpleEscape& escape : kSimpleEscapes) {
        if (escape.letter == letter) {
            out += ZURUnicodeChar(escape.value);
            ++*p;
            return true;
        }
    }
    return false;
}

// Every malformed literal is reported here, naming the text from where the caller's cursor stood.
LVRUTL_PARSE_STATUS ReportMalformedLiteral(const char* callerCursor) {
    ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY_MALFORMED_LITERAL,
               ZURUnicodeString(callerCursor));
    return LVRUTL_PARSE_ERROR;
}

}  // namespace

LVRUTL_PARSE_STATUS LVRUTLExpressionParse::ParseTestWhitespace(const char** pp) {
    const char* p = SkipBlanks(pp);
    if (p == nullptr || p == *pp) {
        return LVRUTL_PARSE_NOMATCH;
    }
    *pp = p;
    return LVRUTL_PARSE_OK;
}

LVRUTL_PARSE_STATUS LVRUTLExpressionParse::ParseTestEOL(const char** pp) {
    const char* p = SkipBlanks(pp);
    if (p == nullptr || *p != '\0') {
        return LVRUTL_PARSE_NOMATCH;
    }
    *pp = p;
    return LVRUTL_PARSE_OK;
}

LVRUTL_PARSE_STATUS LVRUTLExpressionParse::ParseTestToken(const char** pp, const char* token) {
    const char* end = MatchToken(SkipBlanks(pp), token);
    if (end == nullptr) {
        return LVRUTL_PARSE_NOMATCH;
    }
    *pp = end;
    return LVRUTL_PARSE_OK;
}

LVRUTL_PARSE_STATUS LVRUTLExpressionParse::ParseTestKeyword(const char** pp, const char* keyword) {
    const char* end = MatchToken(SkipBlanks(pp), keyword);
    if (end == nullptr || ExprIsIdentChar(*end)) {
        return LVRUTL_PARSE_NOMATCH;
    }
    *pp = end;
    return LVRUTL_PARSE_OK;
}

LVRUTL_PARSE_STATUS LVRUTLExpressionParse::ParseTestTokenEOL(const char** pp, const char* token) {
    const char* end = MatchToken(SkipBlanks(pp), token);
    if (end == nullptr) {
        return LVRUTL_PARSE_NOMATCH;
    }
    const char* rest = ExprSkipBlanks(end);
    if (*rest != '\0') {
        return LVRUTL_PARSE_NOMATCH;
    }
    *pp = rest;
    return LVRUTL_PARSE_OK;
}

LVRUTL_PARSE_STATUS LVRUTLExpressionParse::ParseTestIdent(const char** pp,
                                                          ZURUnicodeString** ident) {
    const char* p = SkipBlanks(pp);
    if (p == nullptr || !ExprIsIdentStart(*p)) {
        return LVRUTL_PARSE_NOMATCH;
    }
    ZURUnicodeString scratch;
    ZURUnicodeString& out = PrepareOutput(ident, scratch);
    for (; ExprIsIdentChar(*p); ++p) {
        out += ZURUnicodeChar(*p);
    }
    *pp = p;
    return LVRUTL_PARSE_OK;
}

LVRUTL_PARSE_STATUS LVRUTLExpressionParse::ParseTestNumber(const char** pp, double* number) {
    if (number != nullptr) {
        *number = 0.0;
    }
    const char* p = SkipBlanks(pp);
    if (p == nullptr) {
        return LVRUTL_PARSE_NOMATCH;
    }
    const char* end = p;
    const double value = LVRUTLConversionFunctions::ConvertStrToDouble(p, &end);
    if (end == p) {
        return LVRUTL_PARSE_NOMATCH;
    }
    if (number != nullptr) {
        *number = value;
    }
    *pp = end;
    return LVRUTL_PARSE_OK;
}

LVRUTL_PARSE_STATUS LVRUTLExpressionParse::ParseTestString(const char** pp,
                                                           ZURUnicodeString** text) {
    const char* p = SkipBlanks(pp);
    if (p == nullptr || (*p != '"' && *p != '\'')) {
        return LVRUTL_PARSE_NOMATCH;
    }
    const char delimiter = *p++;
    ZURUnicodeString scratch;
    ZURUnicodeString& out = PrepareOutput(text, scratch);
    while (*p != delimiter) {
        if (*p == '\0') {
            return ReportMalformedLiteral(*pp);
        }
        if (*p != '\\') {
            out += ZURUnicodeChar(*p++);
            continue;
        }
        ++p;
        if (!ReadEscape(&p, out)) {
            return ReportMalformedLiteral(*pp);
        }
    }
    *pp = p + 1;
    return LVRUTL_PARSE_OK;
}

int LVRUTLExpressionParse::ParseToDigit(int c) {
    // Outside ASCII nothing is a digit; the range check also keeps values such as '0' + 256 from
    // passing for a digit once narrowed to a byte.
    if (c < 0 || c > 0x7F) {
        return -1;
    }
    const char ch = static_cast<char>(c);
    if (Chars::CharIsDigit(ch)) {
        return c - '0';
    }
    if (!Chars::CharIsXDigit(ch)) {
        return -1;
    }
    return Chars::CharToLower(ch) - 'a' + 10;
}
