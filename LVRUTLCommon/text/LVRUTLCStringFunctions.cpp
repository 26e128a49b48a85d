#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr unsigned long long kUnbounded = std::numeric_limits<unsigned long long>::max();

enum class LetterCase { Sensitive, Folded };

// The ordering value of one character: the byte as a signed 8-bit number, with 'a'-'z' taken as
// upper case when folding. Folding to upper case is what puts '[' to '`' after every letter.
int OrderValue(char c, LetterCase letterCase) {
    const int value = static_cast<signed char>(c);
    if (letterCase == LetterCase::Folded && value >= 'a' && value <= 'z') {
        return value - ('a' - 'A');
    }
    return value;
}

// The one walk behind every comparison. A null pointer is a value of its own, ordered before
// every string; then at most `bound` positions are compared, stopping at the first difference or
// at a common NUL. Returns exactly -1, 0 or +1.
int CompareBounded(const char* a, const char* b, unsigned long long bound, LetterCase letterCase) {
    if (a == nullptr || b == nullptr) {
        return (a != nullptr) - (b != nullptr);
    }
    for (unsigned long long i = 0; i < bound; ++i) {
        const int ca = OrderValue(a[i], letterCase);
        const int cb = OrderValue(b[i], letterCase);
        if (ca != cb || ca == 0) {
            return (ca > cb) - (ca < cb);
        }
    }
    return 0;
}

// a against the first strlen(b) characters of b; the null rules come before the length of b.
int ComparePrefix(const char* a, const char* b, LetterCase letterCase) {
    const unsigned long long length = b == nullptr ? 0 : std::strlen(b);
    return CompareBounded(a, b, length, letterCase);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

int LVRUTLCStringFunctions::CStringCompare(const char* a, const char* b) {
    return CompareBounded(a, b, kUnbounded, LetterCase::Sensitive);
}

int LVRUTLCStringFunctions::CStringCompareNC(const char* a, const char* b) {
    return CompareBounded(a, b, kUnbounded, LetterCase::Folded);
}

int LVRUTLCStringFunctions::CStringNCmp(const char* a, const char* b, unsigned long long n) {
    return CompareBounded(a, b, n, LetterCase::Sensitive);
}

int LVRUTLCStringFunctions::CStringNCmpNC(const char* a, const char* b, unsigned long long n) {
    return CompareBounded(a, b, n, LetterCase::Folded);
}

int LVRUTLCStringFunctions::CStringComparePrefix(const char* a, const char* b) {
    return ComparePrefix(a, b, LetterCase::Sensitive);
}

int LVRUTLCStringFunctions::CStringCompareNcPrefix(const char* a, const char* b) {
    return ComparePrefix(a, b, LetterCase::Folded);
}

bool LVRUTLCStringFunctions::CStringEQ(const char* a, const char* b) {
    return CStringCompare(a, b) == 0;
}

bool LVRUTLCStringFunctions::CStringNE(const char* a, const char* b) {
    return CStringCompare(a, b) != 0;
}

bool LVRUTLCStringFunctions::CStringLT(const char* a, const char* b) {
    return CStringCompare(a, b) < 0;
}

bool LVRUTLCStringFunctions::CStringLE(const char* a, const char* b) {
    return CStringCompare(a, b) <= 0;
}

bool LVRUTLCStringFunctions::CStringGT(const char* a, const char* b) {
    return CStringCompare(a, b) > 0;
}

bool LVRUTLCStringFunctions::CStringGE(const char* a, const char* b) {
    return CStringCompare(a, b) >= 0;
}

bool LVRUTLCStringFunctions::CStringEQNC(const char* a, const char* b) {
    return CStringCompareNC(a, b) == 0;
}

bool LVRUTLCStringFunctions::CStringNENC(const char* a, const char* b) {
    return CStringCompareNC(a, b) != 0;
}

bool LVRUTLCStringFunctions::CStringEqPrefix(const char* a, const char* b) {
    return CStringComparePrefix(a, b) == 0;
}

bool LVRUTLCStringFunctions::CStringNePrefix(const char* a, const char* b) {
    return CStringComparePrefix(a, b) != 0;
}

bool LVRUTLCStringFunctions::CStringEqNcPrefix(const char* a, const char* b) {
    return CStringCompareNcPrefix(a, b) == 0;
}

char* LVRUTLCStringFunctions::CStringAlloc(unsigned long long n) {
    // n + 1 must be representable as an allocation size; otherwise the block cannot exist.
    if (n >= std::numeric_limits<std::size_t>::max()) {
        return nullptr;
    }
    return static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
}

char* LVRUTLCStringFunctions::CStringDup(const char* s) {
    if (s == nullptr) {
        return nullptr;
    }
    return CStringNDup(s, std::strlen(s));
}

char* LVRUTLCStringFunctions::CStringNDup(const char* s, unsigned long long n) {
    if (s == nullptr) {
        return nullptr;
    }
    char* copy = CStringAlloc(n);
    if (copy == nullptr) {
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(n);
    std::memcpy(copy, s, size);
    copy[size] = '\0';
    return copy;
}

void LVRUTLCStringFunctions::CStringFree(char** p) {
    if (p == nullptr || *p == nullptr) {
        return;
    }
    std::free(*p);
    *p = nullptr;
}

void LVRUTLCStringFunctions::CStringReplace(char* s, const char* from, const char* to) {
    const std::size_t toLength = std::strlen(to);
    if (toLength == 0) {
        return;
    }
    for (char* p = s; *p != '\0'; ++p) {
        const char* found = std::strchr(from, *p);
        if (found == nullptr) {
            continue;
        }
        const auto index = static_cast<std::size_t>(found - from);
        *p = to[index < toLength ? index : toLength - 1];
    }
}

void LVRUTLCStringFunctions::CStringReplaceChar(char* s, int from, int to) {
    const auto replacement = static_cast<char>(static_cast<unsigned char>(to));
    for (char* p = s; *p != '\0'; ++p) {
        if (static_cast<signed char>(*p) == from) {
            *p = replacement;
        }
    }
}

char* LVRUTLCStringFunctions::CStringTrim(char* s) {
    char* start = CStringTrimLeading(s);
    CStringTrimTrailing(start);
    return start;
}

char* LVRUTLCStringFunctions::CStringTrimLeading(char* s) {
    // The const overload only reads; the pointer it returns points into the caller's writable s.
    return const_cast<char*>(CStringTrimLeading(static_cast<const char*>(s)));
}

const char* LVRUTLCStringFunctions::CStringTrimLeading(const char* s) {
    while (IsBlank(*s)) {
        ++s;
    }
    return s;
}

char* LVRUTLCStringFunctions::CStringTrimTrailing(char* s) {
    char* const end = s + std::strlen(s);
    char* e = end;
    while (e > s && IsBlank(e[-1])) {
        --e;
    }
    if (e != end) {
        *e = '\0';
    }
    return s;
}
