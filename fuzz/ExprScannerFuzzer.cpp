// Fuzz target: the scanner tests of LVRUTLExpressionParse, one by one. The input is walked the
// way a parser would: at each cursor every test is tried on its own copy of the cursor and
// checked against its contract, then the walk goes on past the longest item recognised, or one
// byte when none was.

#include "FuzzInput.h"
#include "FuzzReports.h"

#include "LVRUTLCommon/expression/LVRUTLExpressionParse.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Scan = LVRUTLExpressionParse;
using lvrfuzz::Require;

// The parser's tokens and keywords, and the empty token.
constexpr const char* kTokens[] = {
    "",   "?",   ":",   "||",  "or", "^^", "xor", "&&", "and", "|",  "^",  "&",  "==", "=",  "!=",
    "<>", "<=>", "cmp", "eq",  "ne", "<=", "<",   ">=", ">",   "le", "lt", "ge", "gt", ">>", "<<",
    "+",  "-",   ".",   "cat", "*",  "/",  "%",   "**", "~",   "!",  "(",  ")",  ",",  "[",  "]",
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Bytes from 0x80 up count as part of a name, so a keyword followed by a non-ASCII letter is a
// longer name and no keyword. The cast comes first because isalnum is undefined for a negative
// char.
bool IsIdentChar(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || c == '_' || byte >= 0x80;
}

// Needs no bound of its own, as the terminating NUL is no blank and stops the loop.
std::size_t BlanksAt(const char* p) {
    std::size_t n = 0;
    while (IsBlank(p[n]))
        ++n;
    return n;
}

// One cursor of the walk: the position, the blanks after it, and the furthest any test got.
struct At {
    const char* p;
    const char* end;  // the terminating NUL
    std::size_t blanks;
    // Starts at p and is raised by recognised items alone; the walk resumes from here.
    const char* furthest;

    // The common part of every test's contract: a known status, the cursor untouched unless
    // something was recognised, and never beyond the NUL.
    void Check(LVRUTL_PARSE_STATUS status, const char* q) {
        Require(status == LVRUTL_PARSE_OK || status == LVRUTL_PARSE_NOMATCH ||
                    status == LVRUTL_PARSE_ERROR,
                "a scanner test answers one of the three statuses");
        Require(status == LVRUTL_PARSE_OK || q == p,
                "a test that recognises nothing leaves the cursor where it was");
        Require(q >= p && q <= end, "the cursor stays inside the text");
        // An item recognised with no bytes consumed, as the empty token may be, leaves furthest at
        // p, and the walk then moves on by one byte.
        if (status == LVRUTL_PARSE_OK)
            furthest = std::max(furthest, q);
    }
    const char* afterBlanks() const { return p + blanks; }
};

// The blanks counted by BlanksAt are the independent answer here. Both status checks are
// equivalences, so a missed match fails just as a false one does.
void CheckBlanksAndEnd(At& at) {
    const char* q = at.p;
    LVRUTL_PARSE_STATUS status = Scan::ParseTestWhitespace(&q);
    at.Check(status, q);
    Require((status == LVRUTL_PARSE_OK) == (at.blanks > 0), "blanks are recognised as such");
    Require(status != LVRUTL_PARSE_OK || q == at.afterBlanks(),
            "whitespace ends at the last blank");

    q = at.p;
    status = Scan::ParseTestEOL(&q);
    at.Check(status, q);
    Require((status == LVRUTL_PARSE_OK) == (*at.afterBlanks() == '\0'),
            "the end of the line is blanks and the NUL");
}

// Checks where the cursor lands after a match, not whether the token had to match. With "or" at "
// or1", a matching token test must stop at p + 4, and the keyword test must not match, since the 1
// would continue a name.
void CheckToken(At& at, const char* token) {
    const std::size_t length = std::strlen(token);
    const char* q = at.p;
    LVRUTL_PARSE_STATUS status = Scan::ParseTestToken(&q, token);
    at.Check(status, q);
    Require(status != LVRUTL_PARSE_OK || q == at.afterBlanks() + length,
            "a token ends right after its characters");

    q = at.p;
    status = Scan::ParseTestKeyword(&q, token);
    at.Check(status, q);
    // Reading *q is within the text because Check has already required q <= end.
    Require(status != LVRUTL_PARSE_OK || (q == at.afterBlanks() + length && !IsIdentChar(*q)),
            "a keyword does not run on into a name");

    q = at.p;
    status = Scan::ParseTestTokenEOL(&q, token);
    at.Check(status, q);
    Require(status != LVRUTL_PARSE_OK || q == at.end,
            "a token at the end leaves the cursor on the NUL");
}

// With reused null the test has to allocate the name; otherwise it has to write into the string
// given.
void CheckIdent(At& at, ZURUnicodeString* reused) {
    const char* q = at.p;
    ZURUnicodeString* ident = reused;
    const LVRUTL_PARSE_STATUS status = Scan::ParseTestIdent(&q, &ident);
    // Owns the string only if the test allocated it. A reused one belongs to the caller, lives on
    // its stack and must not be deleted.
    std::unique_ptr<ZURUnicodeString> allocated(reused == nullptr ? ident : nullptr);
    at.Check(status, q);
    Require(status != LVRUTL_PARSE_ERROR, "a name is never malformed");
    if (status == LVRUTL_PARSE_OK) {
        const std::string expected(at.afterBlanks(), q);
        Require(ident != nullptr && !expected.empty() && ident->ConvertToChar() == expected,
                "the name delivered is the text recognised");
        Require(std::isdigit(static_cast<unsigned char>(expected[0])) == 0,
                "a name does not start with a digit");
    } else {
        // One comparison serves both modes: a null output stays null, and a given one is still the
        // same object.
        Require(ident == reused, "an output is neither allocated nor replaced for no name");
    }

    const char* withoutOutput = at.p;
    Require(Scan::ParseTestIdent(&withoutOutput, nullptr) == status && withoutOutput == q,
            "a name is recognised the same without an output");
}

void CheckNumber(At& at) {
    const char* q = at.p;
    // Starts at a value other than 0, so that the check below proves the test wrote the 0 itself
    // when nothing matched.
    double number = 1.0;
    const LVRUTL_PARSE_STATUS status = Scan::ParseTestNumber(&q, &number);
    at.Check(status, q);
    Require(status != LVRUTL_PARSE_ERROR, "a number is never malformed");
    Require(status != LVRUTL_PARSE_NOMATCH || number == 0.0, "no number reads as 0");
    const char* withoutOutput = at.p;
    Require(Scan::ParseTestNumber(&withoutOutput, nullptr) == status && withoutOutput == q,
            "a number is recognised the same without an output");
}

// Unlike a name, a literal can be malformed: the status is then an error, the cursor stays at p,
// and a string is still delivered, so the owner below must take it in that case too.
void CheckString(At& at, ZURUnicodeString* reused) {
    const char* q = at.p;
    ZURUnicodeString* text = reused;
    const LVRUTL_PARSE_STATUS status = Scan::ParseTestString(&q, &text);
    std::unique_ptr<ZURUnicodeString> allocated(reused == nullptr ? text : nullptr);
    at.Check(status, q);
    const char quote = *at.afterBlanks();
    if (status == LVRUTL_PARSE_NOMATCH) {
        Require(text == reused, "an output is neither allocated nor replaced for no literal");
        Require(quote != '"' && quote != '\'', "a quote always starts a literal");
    } else {
        Require(text != nullptr, "a literal, even a malformed one, is delivered");
        // A match consumes two quotes that the value lacks: "ab" gives 2 bytes from 4. After an
        // error the cursor has not moved, so the difference is 0 and the comparison could not
        // hold.
        Require(text->GetLengthInByte() < q - at.p || status == LVRUTL_PARSE_ERROR,
                "a literal is shorter than its text");
    }
    // The length check above has already forced q past p on a match, so q[-1] lies inside the
    // text.
    if (status == LVRUTL_PARSE_OK)
        Require(q[-1] == quote, "a literal ends after its closing quote");

    const char* withoutOutput = at.p;
    Require(Scan::ParseTestString(&withoutOutput, nullptr) == status && withoutOutput == q,
            "a literal is recognised the same without an output");
}

void CheckDigits(const std::string& bytes) {
    for (const char c : bytes) {
        const int byte = static_cast<unsigned char>(c);
        // The shifted values catch a digit test that narrows its argument to a byte: for A, 65 is
        // tried along with -191 and 321, and neither of those may pass as a digit.
        for (const int value : {byte, byte - 256, byte + 256}) {
            const int digit = Scan::ParseToDigit(value);
            Require(digit >= -1 && digit <= 15, "a digit's value is -1 or 0 to 15");
            // The left side is tested first, so isxdigit is called only for a value that was given
            // a digit.
            Require(digit == -1 || std::isxdigit(value) != 0,
                    "only hexadecimal digits have a value");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lvrfuzz::CheckEveryReport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lvrfuzz::ExactText text(data, size);
    // Ends at the first NUL, so of an input "ab", NUL, "cd" only "ab" is walked.
    const std::string bytes(text.get());
    // A token of the input's own: its first few bytes up to a blank.
    const lvrfuzz::ExactText ownToken(
        bytes.substr(0, std::min(bytes.find_first_of(" \t"), std::size_t{4})));
    // Lives through the whole walk, so a later test meets whatever an earlier one left in it, not
    // an empty string.
    ZURUnicodeString reused("left over");

    const char* end = text.get() + bytes.size();
    for (const char* p = text.get(); *p != '\0';) {
        At at{p, end, BlanksAt(p), p};
        CheckBlanksAndEnd(at);
        // The order of the tests does not matter: each starts from at.p, and furthest keeps the
        // maximum. Where "<", "<=" and "<=>" all match, the walk advances by 3.
        for (const char* token : kTokens)
            CheckToken(at, token);
        CheckToken(at, ownToken.get());
        CheckIdent(at, nullptr);
        CheckIdent(at, &reused);
        CheckNumber(at);
        CheckString(at, nullptr);
        CheckString(at, &reused);
        // The step of one byte guarantees progress. It cannot pass the NUL, because the loop
        // condition has just seen that *p is another byte.
        p = at.furthest > p ? at.furthest : p + 1;
    }
    CheckDigits(bytes);
    return 0;
}
