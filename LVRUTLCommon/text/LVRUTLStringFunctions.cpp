#include "LVRUTLCommon/text/LVRUTLStringFunctions.h"

namespace {

// Space and tab, line feed, vertical tab, form feed and carriage return.
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

LVRUTLStringFunctions::~LVRUTLStringFunctions() = default;

ZURUnicodeString LVRUTLStringFunctions::trimString(const ZURUnicodeString& s) {
    const int length = s.GetLengthInChar();
    int first = 0;
    while (first < length && IsWhiteSpace(s[first])) {
        ++first;
    }
    int last = length;
    while (last > first && IsWhiteSpace(s[last - 1])) {
        --last;
    }
    return s.SubString(first, last - first);
}

bool LVRUTLStringFunctions::IsEmptyOrFilledWithSpaces(const ZURUnicodeString& s) {
    // The empty string and the single space are the common blank values; answering them first
    // spares the copy that Strip makes.
    if (s.GetLengthInChar() == 0) {
        return true;
    }
    if (s.Compare(ZURUnicodeString(" ")) == 2) {
        return true;
    }
    return s.Strip(1) == "";
}
