#include "fields/FieldValue.h"

#include "fields/NumberText.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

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
// "nan" and hexadecimal text, which from_chars would also take, as text.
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

template <typename T>
bool ParseWhole(std::string_view text, T* out) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *out);
    return error == std::errc() && stop == end;
}

// The number that text is written as, blanks around it allowed; false when it is none.
bool ReadReal(std::string_view text, double* real) {
    const std::string_view number = TrimBlanks(text);
    return LooksNumeric(number) && ParseWhole(number, real) && std::isfinite(*real);
}

FieldKind StoreNumber(std::string_view text, LVRUTLExprValue* value) {
    const WrittenNumber number = ReadWrittenNumber(text);
    switch (number.type) {
        case WrittenNumber::Type::Integer:
            LVR::ExprValueSetInt(value, number.integer);
            return FieldKind::Number;
        case WrittenNumber::Type::Real:
            LVR::ExprValueSetReal(value, number.real);
            return FieldKind::Number;
        case WrittenNumber::Type::Decimal:
        case WrittenNumber::Type::None:
            break;
    }
    LVR::ExprValueSetString(value, ZURUnicodeString(text.data(), text.size()));
    double real = 0.0;
    return number.type == WrittenNumber::Type::Decimal || ReadReal(text, &real)
               ? FieldKind::NumericText
               : FieldKind::Text;
}

FieldKind StoreCommaNumber(std::string_view text, LVRUTLExprValue* value) {
    std::string pointed(text);
    if (pointed.find('.') == std::string::npos) {
        std::replace(pointed.begin(), pointed.end(), ',', '.');
    }
    int integer = 0;
    if (ParseWhole(std::string_view(pointed), &integer) && IntegerText(integer) == text) {
        LVR::ExprValueSetInt(value, integer);
        return FieldKind::Number;
    }
    double real = 0.0;
    if (pointed.find('.') != std::string::npos || text.find(',') != std::string::npos) {
        if (ReadReal(pointed, &real)) {
            LVR::ExprValueSetReal(value, real);
            return ShortestRealText(real, true) == text ? FieldKind::Number
                                                        : FieldKind::NumericText;
        }
    }
    return StoreNumber(text, value);
}

}  // namespace

FieldKind StoreFieldValue(std::string_view text, const FieldTyping& typing,
                          LVRUTLExprValue* value) {
    if (text.empty() ||
        std::find(typing.nulls.begin(), typing.nulls.end(), text) != typing.nulls.end()) {
        LVR::ExprValueSetNull(value);
        return FieldKind::Null;
    }
    return typing.decimalComma ? StoreCommaNumber(text, value) : StoreNumber(text, value);
}

}  // namespace lvrcalc
