/*
 * Types a text by trying the narrowest reading first: null, int, real, and a string when none
 * fits. Blanks are trimmed for these tests only.
 */
#include "FieldValue.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <charconv>
#include <cmath>
#include <string>

namespace lvrcalc {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A number starts with a digit or a decimal point, after an optional sign; this keeps "inf",
// "nan" and hexadecimal text, which from_chars would also take, as strings.
bool LooksNumeric(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    const char c = text.front();
    return (c >= '0' && c <= '9') || c == '.';
}

// Succeeds only when the number takes up the whole of text, which must not be empty. from_chars
// refuses a leading plus, so it is dropped first.
template <typename T>
bool ParseWhole(std::string_view text, T* out) {
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *out);
    return error == std::errc() && stop == end;
}

}  // namespace

void StoreFieldValue(std::string_view text, LVRUTLExprValue* value) {
    const std::string_view number = TrimBlanks(text);
    if (number.empty()) {
        LVRUTLExpression::ExprValueSetNull(value);
        return;
    }
    if (LooksNumeric(number)) {
        // 2.5 stops the int parse at the point and becomes a real, as does 3000000000, which
        // overflows an int. 1e999 overflows a double and 12ab leaves letters over, so both stay
        // strings.
        int integer = 0;
        if (ParseWhole(number, &integer)) {
            LVRUTLExpression::ExprValueSetInt(value, integer);
            return;
        }
        double real = 0.0;
        if (ParseWhole(number, &real) && std::isfinite(real)) {
            LVRUTLExpression::ExprValueSetReal(value, real);
            return;
        }
    }
    // Takes text, not number, so the blanks around a string are kept.
    LVRUTLExpression::ExprValueSetString(value, ZURUnicodeString(text.data(), text.size()));
}

}  // namespace lvrcalc
