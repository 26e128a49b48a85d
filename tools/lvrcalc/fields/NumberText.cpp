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

// A double's exact decimal expansion ends within 1074 places after the point (the smallest
// subnormal is 2^-1074), so a greater precision only adds zeros; the same bound on the width
// keeps a field within a few kilobytes, where printf would give up or run for minutes.
constexpr std::size_t kMaxWidthOrPrecision = 1074;

constexpr const char* kShapeProblem = "a format of one real: %.3f, %e, %10.4g, ...";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips the digits at format[at]; false when they make a number over kMaxWidthOrPrecision.
bool SkipNumber(const std::string& format, std::size_t& at) {
    std::size_t value = 0;
    for (; at < format.size() && IsDigit(format[at]); ++at) {
        value = std::min(value * 10 + static_cast<std::size_t>(format[at] - '0'),
                         kMaxWidthOrPrecision + 1);
    }
    return value <= kMaxWidthOrPrecision;
}

// One %[flags][width][.precision]conversion at format[at], for a double: moves at past it and
// returns why it cannot be used, empty when it can.
std::string SkipRealConversion(const std::string& format, std::size_t& at) {
    ++at;
    while (at < format.size() && std::strchr("-+ #0", format[at]) != nullptr) {
        ++at;
    }
    bool small = SkipNumber(format, at);
    if (at < format.size() && format[at] == '.') {
        ++at;
        small = SkipNumber(format, at) && small;
    }
    if (at < format.size() && format[at] == 'l') {
        ++at;
    }
    if (at >= format.size() || std::strchr("feEgGF", format[at]) == nullptr) {
        return kShapeProblem;
    }
    ++at;
    if (!small) {
        return "the width and the precision of a format are at most " +
               std::to_string(kMaxWidthOrPrecision);
    }
    return "";
}

std::string RealFormatProblem(const std::string& format) {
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
        if (std::string problem = SkipRealConversion(format, at); !problem.empty()) {
            return problem;
        }
        ++conversions;
    }
    return conversions == 1 ? "" : kShapeProblem;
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

std::string ValueText::FormatProblem(const std::string& format) {
    return RealFormatProblem(format);
}

std::optional<ValueText> ValueText::WithFormat(const std::string& format, bool decimalComma) {
    if (!RealFormatProblem(format).empty()) {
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
