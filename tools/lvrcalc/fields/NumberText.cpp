#include "fields/NumberText.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One %[flags][width][.precision]conversion at format[at], for a double; the index after it,
// or npos.
std::size_t SkipRealConversion(const std::string& format, std::size_t at) {
    ++at;
    while (at < format.size() && std::strchr("-+ #0", format[at]) != nullptr) {
        ++at;
    }
    while (at < format.size() && IsDigit(format[at])) {
        ++at;
    }
    if (at < format.size() && format[at] == '.') {
        ++at;
        while (at < format.size() && IsDigit(format[at])) {
            ++at;
        }
    }
    if (at < format.size() && format[at] == 'l') {
        ++at;
    }
    if (at >= format.size() || std::strchr("feEgGF", format[at]) == nullptr) {
        return std::string::npos;
    }
    return at + 1;
}

bool IsRealFormat(const std::string& format) {
    int conversions = 0;
    for (std::size_t at = 0; at < format.size();) {
        if (format[at] != '%') {
            ++at;
            continue;
        }
        if (at + 1 < format.size() && format[at + 1] == '%') {
            at += 2;
            continue;
        }
        at = SkipRealConversion(format, at);
        if (at == std::string::npos) {
            return false;
        }
        ++conversions;
    }
    return conversions == 1;
}

std::string WithDecimalComma(std::string text, bool decimalComma) {
    if (decimalComma) {
        std::replace(text.begin(), text.end(), '.', ',');
    }
    return text;
}

}  // namespace

std::string IntegerText(int value) {
    std::array<char, 16> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    static_cast<void>(error);
    return std::string(digits.data(), end);
}

std::string ShortestRealText(double real, bool decimalComma) {
    std::array<char, 32> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), real);
    static_cast<void>(error);
    return WithDecimalComma(std::string(digits.data(), end), decimalComma);
}

std::optional<ValueText> ValueText::WithFormat(const std::string& format, bool decimalComma) {
    if (!IsRealFormat(format)) {
        return std::nullopt;
    }
    ValueText text;
    text.format_ = format;
    text.decimalComma_ = decimalComma;
    return text;
}

ValueText ValueText::Shortest(bool decimalComma) {
    ValueText text;
    text.decimalComma_ = decimalComma;
    return text;
}

std::string ValueText::Real(double real) const {
    if (format_.empty()) {
        return ShortestRealText(real, decimalComma_);
    }
    std::array<char, 64> small{};
    // The format was checked to convert one double and nothing else.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::snprintf(small.data(), small.size(), format_.c_str(), real);
    if (length < 0) {
        return "";
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format_.c_str(), real);
#pragma GCC diagnostic pop
    return WithDecimalComma(std::move(text), decimalComma_);
}

void ValueText::Append(std::string& out, LVRUTLExprValue* value) const {
    switch (LVR::ExprValueType(value)) {
        case LVRUTL_TYPE_UNSET:
        case LVRUTL_TYPE_NULL:
            return;
        case LVRUTL_TYPE_BOOL:
            out += LVR::ExprValueBool(value) ? "true" : "false";
            return;
        case LVRUTL_TYPE_INT:
            out += IntegerText(LVR::ExprValueInt(value));
            return;
        case LVRUTL_TYPE_REAL:
            out += Real(LVR::ExprValueReal(value));
            return;
        case LVRUTL_TYPE_STRING:
            break;
    }
    const ZURUnicodeString text = LVR::ExprValueString(value);
    out.append(text.CastToCharPtr(), static_cast<std::size_t>(text.GetLengthInByte()));
}

}  // namespace lvrcalc
