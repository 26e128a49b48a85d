/*
 * Implements an 8-bit string over a single std::string, text_, and translates between its size_t
 * positions and the int interface, where -1 stands for no match. Concatenation passes one gate:
 * the += operators call Append, which asks Fits before touching text_, and the + operators run +=
 * on a copy. ReplaceAll has its own check, counting the matches first and then building the new
 * text aside, so a refusal leaves text_ as it was. Printing numbers and reading reals go through
 * the locale-free helpers, while integers are read with strtol.
 */
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include "LVRUTLCommon/platform/internal/LocaleFreeText.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// White space as C's isspace reads it in the "C" locale: the space and 0x09-0x0D, line ends
// included.
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t ClampedStart(int start) {
    return start < 0 ? 0 : static_cast<std::size_t>(start);
}

int PositionOrNone(std::size_t pos) {
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

// Whether a text of length bytes and added more fits a string; no sum overflows.
bool Fits(std::size_t length, std::size_t added) {
    // Subtracting from the limit avoids the overflow that length + added could give, but relies on
    // length being at most kMaxLength; otherwise the difference would wrap to a huge value.
    return added <= ZURUnicodeString::kMaxLength - length;
}

// The NUL-terminated text s, measured once; empty for a null s and for one that does not fit a
// string.
std::string_view FittingText(const char* s) {
    if (s == nullptr)
        return {};
    const std::string_view text(s);
    return text.size() <= ZURUnicodeString::kMaxLength ? text : std::string_view();
}

// Whether replacing every occurrence of what (not empty) in text by by leaves a text that fits a
// string. Counted before anything is built, so a refused replacement allocates nothing.
bool ReplacementFits(const std::string& text, const std::string& what, const std::string& by) {
    // A replacement that is no longer cannot make the text grow. Returning here also keeps growth
    // above zero for the division below.
    if (by.size() <= what.size())
        return true;
    const std::size_t growth = by.size() - what.size();
    const std::size_t room = ZURUnicodeString::kMaxLength - text.size();
    std::size_t count = 0;
    // Steps past each whole match, as ReplaceAll does, so that both see the same occurrences.
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size()))
        ++count;
    // Dividing avoids overflow in count * growth. With room 10 and growth 3 the limit is 3: three
    // replacements add 9 bytes, a fourth would make it 12.
    return count <= room / growth;
}

}  // namespace

ZURUnicodeString::ZURUnicodeString(const char* s) : text_(FittingText(s)) {}

ZURUnicodeString::ZURUnicodeString(const char* s, std::size_t n) {
    if (n <= kMaxLength)
        text_.assign(s, n);
}

ZURUnicodeString::ZURUnicodeString(ZURUnicodeChar c, std::size_t n) {
    if (n <= kMaxLength)
        text_.assign(n, char(c));
}

bool ZURUnicodeString::Append(const char* s, std::size_t n) {
    if (!Fits(text_.size(), n))
        return false;
    text_.append(s, n);
    return true;
}

// Goes by the stored size, so bytes after an embedded NUL are appended too; the const char* form
// of += stops at the first NUL.
bool ZURUnicodeString::Append(const ZURUnicodeString& s) {
    return Append(s.text_.data(), s.text_.size());
}

ZURUnicodeChar ZURUnicodeString::operator[](int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= text_.size())
        return ZURUnicodeChar('\0');
    return ZURUnicodeChar(text_[static_cast<std::size_t>(i)]);
}

ZURUnicodeString ZURUnicodeString::SubString(int start, int count) const {
    if (start < 0 || static_cast<std::size_t>(start) >= text_.size())
        return ZURUnicodeString();
    const std::size_t first = static_cast<std::size_t>(start);
    const std::size_t rest = text_.size() - first;
    // A negative count is sorted out before the cast, which would turn it into a huge number. On
    // "hello", start 3 with count 10 takes min(2, 10) = 2 bytes, "lo".
    const std::size_t n = count < 0 ? rest : std::min(rest, static_cast<std::size_t>(count));
    return ZURUnicodeString(text_.data() + first, n);
}

int ZURUnicodeString::FindPosition(const ZURUnicodeString& s, int start) const {
    return PositionOrNone(text_.find(s.text_, ClampedStart(start)));
}

int ZURUnicodeString::SearchSubString(const ZURUnicodeString& s, int start, int mode) const {
    // Any mode but 2 searches forward, not just mode 1.
    if (mode != 2)
        return FindPosition(s, start);
    // npos makes rfind begin at the end. Looking for "abc" in "abcabc", start 2 gives 0, while
    // start 3 or -1 gives 3.
    const std::size_t from = start < 0 ? std::string::npos : static_cast<std::size_t>(start);
    return PositionOrNone(text_.rfind(s.text_, from));
}

int ZURUnicodeString::ReplaceAll(const ZURUnicodeString& what, const ZURUnicodeString& by) {
    // The empty what must be turned away first: it would match at from without advancing it, and
    // the loop below would not end.
    if (what.text_.empty() || !ReplacementFits(text_, what.text_, by.text_))
        return 0;
    std::string result;
    int replaced = 0;
    std::size_t from = 0;
    // text_ stays unchanged until the swap, so inserted text is not searched and what or by may be
    // this very string. Replacing "aa" by "b" in "aaa" matches at 0, moves from to 2 and ends as
    // "ba".
    for (std::size_t at = text_.find(what.text_); at != std::string::npos;
         at = text_.find(what.text_, from)) {
        result.append(text_, from, at - from);
        result += by.text_;
        from = at + what.text_.size();
        ++replaced;
    }
    if (replaced == 0)
        return 0;
    result.append(text_, from, std::string::npos);
    text_.swap(result);
    return replaced;
}

ZURUnicodeString ZURUnicodeString::Strip(int mode) const {
    std::size_t first = 0;
    while (first < text_.size() && IsWhiteSpace(text_[first]))
        ++first;
    if (first == text_.size())
        return mode == 1 ? ZURUnicodeString() : *this;
    std::size_t end = text_.size();
    // Needs no lower bound: the check above has shown that a non-blank byte exists, and the loop
    // stops there at the latest.
    while (IsWhiteSpace(text_[end - 1]))
        --end;
    return ZURUnicodeString(text_.data() + first, end - first);
}

int ZURUnicodeString::Compare(const ZURUnicodeString& s) const {
    return text_ == s.text_ ? 2 : 0;
}

int ZURUnicodeString::SortCompare(const ZURUnicodeString& s) const {
    // std::string::compare promises only the sign of its result, so it is reduced to -1, 0 or +1.
    // A prefix sorts first: "ab" before "abc".
    const int order = text_.compare(s.text_);
    return (order > 0) - (order < 0);
}

bool ZURUnicodeString::operator==(const char* s) const {
    return text_ == (s == nullptr ? "" : s);
}

ZURUnicodeString& ZURUnicodeString::operator=(const char* s) {
    // Null clears the string, whereas a text that is too long leaves the old content in place.
    if (s == nullptr) {
        text_.clear();
        return *this;
    }
    const std::string_view text(s);
    if (text.size() <= kMaxLength)
        text_.assign(text.data(), text.size());
    return *this;
}

ZURUnicodeString& ZURUnicodeString::operator=(ZURUnicodeChar c) {
    // A NUL character gives a string of length 1 holding that byte, not an empty one.
    text_.assign(1, char(c));
    return *this;
}

ZURUnicodeString& ZURUnicodeString::operator+=(const ZURUnicodeString& s) {
    (void)Append(s);  // a refused append leaves the string as it was
    return *this;
}

ZURUnicodeString& ZURUnicodeString::operator+=(const char* s) {
    if (s != nullptr)
        (void)Append(s, std::strlen(s));
    return *this;
}

ZURUnicodeString& ZURUnicodeString::operator+=(ZURUnicodeChar c) {
    const char byte = c;
    (void)Append(&byte, 1);
    return *this;
}

ZURUnicodeString ZURUnicodeString::operator+(const ZURUnicodeString& s) const {
    ZURUnicodeString result(*this);
    return result += s;
}

ZURUnicodeString ZURUnicodeString::operator+(const char* s) const {
    ZURUnicodeString result(*this);
    return result += s;
}

ZURUnicodeString ZURUnicodeString::operator+(ZURUnicodeChar c) const {
    ZURUnicodeString result(*this);
    return result += c;
}

// The value travels through a variadic call, which does not convert it to suit the format: this
// overload needs an int conversion, the other one a double conversion.
int ZURUnicodeString::BuildFromNum(int value, const char* format) {
    text_ = lvrutl::internal::FormatLocaleFree(format, value);
    return 0;
}

int ZURUnicodeString::BuildFromNum(double value, const char* format) {
    text_ = lvrutl::internal::FormatLocaleFree(format, value);
    return 0;
}

int ZURUnicodeString::ConvertToNum(int* value, const char* format) const {
    assert(std::strcmp(format, "%d") == 0 && "integers are read with %d only");
    (void)format;
    const char* start = text_.c_str();
    char* end = nullptr;
    const long read = std::strtol(start, &end, 10);
    // strtol leaves end at start when it finds no digits, as in "abc". Text after the number is
    // ignored, so "42abc" reads as 42.
    if (end == start)
        return 0;
    // Where long is wider than int, "3000000000" is cut to INT_MAX here. Beyond the range of long,
    // strtol has already returned its own nearest bound, which these tests narrow further.
    if (read > INT_MAX) {
        *value = INT_MAX;
    } else if (read < INT_MIN) {
        *value = INT_MIN;
    } else {
        *value = static_cast<int>(read);
    }
    return 1;
}

int ZURUnicodeString::ConvertToNum(double* value, const char* format) const {
    assert(std::strcmp(format, "%lf") == 0 && "reals are read with %lf only");
    (void)format;
    const char* start = text_.c_str();
    char* end = nullptr;
    const double read = lvrutl::internal::StrtodLocaleFree(start, &end);
    if (end == start)
        return 0;
    *value = read;
    return 1;
}
