// LVRUTLCStringFunctions: one fixed set of rules for NUL-terminated 8-bit byte strings. Bytes are
// ordered as signed 8-bit numbers (0x80-0xFF before NUL and before 0x01-0x7F); a null pointer is a
// value of its own, equal only to null and ordered before every string. The NC forms fold only
// 'a'-'z' to upper case. Strings returned by CStringAlloc/CStringDup/CStringNDup come from malloc
// and belong to the caller, who releases them with CStringFree. No shared state: every function
// is reentrant; a buffer must not be modified from two threads at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API LVRUTLCStringFunctions {
public:
    LVRUTLCStringFunctions() = default;
    LVRUTLCStringFunctions& operator=(const LVRUTLCStringFunctions&) { return *this; }
    LVRUTLCStringFunctions& operator=(LVRUTLCStringFunctions&&) noexcept { return *this; }

    // Three-way comparisons: exactly -1, 0 or +1.
    static int CStringCompare(const char* a, const char* b);
    static int CStringCompareNC(const char* a, const char* b);
    // At most the first n characters; n = 0 compares any two non-null strings equal.
    static int CStringNCmp(const char* a, const char* b, unsigned long long n);
    static int CStringNCmpNC(const char* a, const char* b, unsigned long long n);
    // The first strlen(b) characters: 0 when a begins with b.
    static int CStringComparePrefix(const char* a, const char* b);
    static int CStringCompareNcPrefix(const char* a, const char* b);

    static bool CStringEQ(const char* a, const char* b);
    static bool CStringNE(const char* a, const char* b);
    static bool CStringLT(const char* a, const char* b);
    static bool CStringLE(const char* a, const char* b);
    static bool CStringGT(const char* a, const char* b);
    static bool CStringGE(const char* a, const char* b);
    static bool CStringEQNC(const char* a, const char* b);
    static bool CStringNENC(const char* a, const char* b);
    static bool CStringEqPrefix(const char* a, const char* b);
    static bool CStringNePrefix(const char* a, const char* b);
    static bool CStringEqNcPrefix(const char* a, const char* b);

    // A block of n + 1 bytes, contents uninitialised (not even the NUL); null when the heap is
    // exhausted or when n + 1 bytes cannot be an allocation size.
    static char* CStringAlloc(unsigned long long n);
    // A copy of s with its NUL; null for a null s or when the heap is exhausted.
    static char* CStringDup(const char* s);
    // Exactly n bytes of s (NULs included) followed by a NUL; null for a null s or when the heap
    // is exhausted. The caller guarantees n readable bytes at s.
    static char* CStringNDup(const char* s, unsigned long long n);
    // Releases *p and sets it to null; nothing happens when p or *p is null.
    static void CStringFree(char** p);

    // Translates each character of s whose first occurrence in from is at index k into to[k], or
    // into the last character of to when to is shorter; a character is translated once, so what
    // the translation writes is never translated again. With an empty to, s is left unchanged
    // (there is no character to write). s, from and to must not be null. Uses no state of the
    // object.
    void CStringReplace(char* s, const char* from, const char* to);
    // Overwrites every byte of s that, read as a signed 8-bit number, equals from with the low
    // 8 bits of to: the byte 0xE9 matches a from of -23, never 233. s must not be null.
    static void CStringReplaceChar(char* s, int from, int to);

    // Blanks are space and tab only (line ends are not). The trims return a pointer into s, never
    // allocate, and require a non-null s.
    // Both ends: returns the first non-blank character; writes at most one NUL after the last
    // non-blank one. An all-blank s yields its terminating NUL and is not written.
    static char* CStringTrim(char* s);
    // Returns the first non-blank character; writes nothing.
    static char* CStringTrimLeading(char* s);
    static const char* CStringTrimLeading(const char* s);
    // Cuts trailing blanks by writing a NUL; returns s. An all-blank s becomes empty.
    static char* CStringTrimTrailing(char* s);
};
