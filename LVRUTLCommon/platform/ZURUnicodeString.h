// ZURUnicodeString and ZURUnicodeChar: the text type that every part of the library takes and
// returns. It holds 8-bit text, one byte per character, so UTF-8 passes through byte for byte and
// lengths in characters equal lengths in bytes. A value type: copies own their text. The views
// returned by ConvertToChar() and friends are valid while the string lives unchanged. Distinct
// strings may be used on different threads at once.
//
// A string never holds more than kMaxLength bytes, so that every length and position fits the int
// that the interface gives it. What would make a string longer is refused: a constructor gives
// the empty string, an assignment or an append leaves the string as it was. Append tells of the
// refusal; code that builds a text of any length from its input uses it and fails cleanly.
#pragma once

#include <climits>
#include <cstddef>
#include <string>

#include "LVRUTLCommon/LVRUTLExport.h"

// One character of a ZURUnicodeString: one byte.
class LVRUTL_API ZURUnicodeChar {
public:
    ZURUnicodeChar(char c) : c_(c) {}  // NOLINT: a byte is a character
    ZURUnicodeChar& operator=(char c) {
        c_ = c;
        return *this;
    }
    operator char() const { return c_; }  // NOLINT: reads back as the byte
    bool operator==(ZURUnicodeChar other) const { return c_ == other.c_; }
    // Without it, comparing with a char literal is ambiguous with the built-in int comparison.
    bool operator==(char c) const { return c_ == c; }

private:
    char c_;
};

class LVRUTL_API ZURUnicodeString {
public:
    // The most bytes a string holds.
    static constexpr std::size_t kMaxLength = INT_MAX;

    ZURUnicodeString() = default;
    // The NUL-terminated text s; a null s, or one longer than kMaxLength, gives the empty string.
    ZURUnicodeString(const char* s);  // NOLINT: text converts implicitly, as hosts expect
    // The first n bytes of s, whatever they hold; the empty string (s unread) when n is more
    // than kMaxLength.
    ZURUnicodeString(const char* s, std::size_t n);
    // n copies of c; the empty string when n is more than kMaxLength.
    ZURUnicodeString(ZURUnicodeChar c, std::size_t n);

    // Appends the first n bytes of s, or s. False, with the string as it was and s unread, when
    // the result would be longer than kMaxLength.
    [[nodiscard]] bool Append(const char* s, std::size_t n);
    [[nodiscard]] bool Append(const ZURUnicodeString& s);

    // The NUL-terminated 8-bit text, owned by the string.
    const char* ConvertToChar() const { return text_.c_str(); }
    const char* CastToCharPtr() const { return text_.c_str(); }
    operator const char*() const { return text_.c_str(); }  // NOLINT: a string reads as text

    int GetLengthInChar() const { return static_cast<int>(text_.size()); }
    int GetLengthInByte() const { return static_cast<int>(text_.size()); }

    // The character at position i; a NUL character for a position outside the string.
    ZURUnicodeChar operator[](int i) const;

    // count characters from start; a count running past the end, or a negative count, gives the
    // rest. A start outside the string gives the empty string.
    ZURUnicodeString SubString(int start, int count) const;

    // Position of the first occurrence of s at or after start (a negative start counts as 0);
    // -1 when there is none.
    int FindPosition(const ZURUnicodeString& s, int start) const;
    // mode 1 searches forward as FindPosition; mode 2 searches backward for the last occurrence
    // that begins at or before start (a negative start searches from the end). -1 when none.
    int SearchSubString(const ZURUnicodeString& s, int start, int mode) const;

    // Replaces every occurrence of what by by, left to right, without rescanning inserted text.
    // Returns the number of replacements; an empty what replaces nothing, and so does a
    // replacement whose result would be longer than kMaxLength (0, the string as it was).
    int ReplaceAll(const ZURUnicodeString& what, const ZURUnicodeString& by);

    // A copy without surrounding blanks (space and 0x09-0x0D). A string of blanks only becomes
    // empty with mode 1 and is returned unchanged with any other mode.
    ZURUnicodeString Strip(int mode) const;

    // 2 when the two strings are identical, 0 otherwise.
    int Compare(const ZURUnicodeString& s) const;
    // -1, 0 or +1 in unsigned byte order, letter case significant; 0 when equal.
    int SortCompare(const ZURUnicodeString& s) const;

    bool operator==(const ZURUnicodeString& s) const { return text_ == s.text_; }
    bool operator!=(const ZURUnicodeString& s) const { return text_ != s.text_; }
    // A null text counts as the empty string.
    bool operator==(const char* s) const;
    bool operator!=(const char* s) const { return !(*this == s); }
    // The order of SortCompare.
    bool operator<(const ZURUnicodeString& s) const { return SortCompare(s) < 0; }

    // Assignment, append and concatenation; a result longer than kMaxLength is refused, as above
    // (the string, or the copy of it that + returns, as it was).
    ZURUnicodeString& operator=(const char* s);
    ZURUnicodeString& operator=(ZURUnicodeChar c);
    ZURUnicodeString& operator+=(const ZURUnicodeString& s);
    ZURUnicodeString& operator+=(const char* s);
    ZURUnicodeString& operator+=(ZURUnicodeChar c);
    ZURUnicodeString operator+(const ZURUnicodeString& s) const;
    ZURUnicodeString operator+(const char* s) const;
    ZURUnicodeString operator+(ZURUnicodeChar c) const;

    // The string becomes value printed with a printf format for one int ("%d") or one double
    // ("%g", "%.16g"), always with the C locale's decimal point. Returns 0.
    int BuildFromNum(int value, const char* format);
    int BuildFromNum(double value, const char* format);

    // Reads a number as scanf does with "%d" or "%lf" (the only formats there are), always with
    // the C locale's decimal point: leading white space skipped, the longest number prefix read.
    // Non-zero when a number was read; *value is untouched otherwise. An integer outside the
    // 32-bit range reads as the nearest bound.
    int ConvertToNum(int* value, const char* format) const;
    int ConvertToNum(double* value, const char* format) const;

private:
    std::string text_;
};
