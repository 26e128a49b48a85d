#include "fields/NumberText.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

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

// Room for any int or any real's shortest text ("-2.2250738585072014e-308" is 24 bytes).
constexpr std::size_t kNumberRoom = 32;

template <typename T>
void AppendNumber(std::string& out, T number) {
    std::array<char, kNumberRoom> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    static_cast<void>(error);
    out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void AppendShortestReal(std::string& out, double real, bool decimalComma) {
    const std::size_t at = out.size();
    AppendNumber(out, real);
    if (decimalComma) {
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '.', ',');
    }
}

// A decimal of at most this many significant digits reads as the double nearest to it, which
// writes back as the same digits (DBL_DIG): no shorter text reads as that double.
constexpr int kExactDigits = 15;

// 10^k for the powers that a double holds exactly: a significand of at most kExactDigits digits
// times or over one of them is the nearest double in one rounding.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
static_assert(sizeof(kExactPowersOfTen) / sizeof(kExactPowersOfTen[0]) == kMaxExactPower + 1);

// A plain decimal of at most this many characters lies between 1e-299 and 1e300, well within
// the finite doubles.
constexpr std::size_t kFiniteDecimalLength = 300;

// The parts of a plain decimal: [-] integer digits [. fraction digits].
struct PlainDecimal {
    bool negative = false;
    std::string_view integer;
    std::string_view fraction;  // empty when there is no point
};

std::size_t DigitRun(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && IsDigit(text[length])) {
        ++length;
    }
    return length;
}

// decimal := ['-'] digit {digit} ['.' digit {digit}]
bool SplitPlainDecimal(std::string_view text, PlainDecimal* decimal) {
    decimal->negative = !text.empty() && text.front() == '-';
    if (decimal->negative) {
        text.remove_prefix(1);
    }
    const std::size_t integer = DigitRun(text);
    if (integer == 0) {
        return false;
    }
    decimal->integer = text.substr(0, integer);
    text.remove_prefix(integer);
    if (text.empty()) {
        return true;
    }
    if (text.front() != '.') {
        return false;
    }
    text.remove_prefix(1);
    decimal->fraction = text;
    return !text.empty() && DigitRun(text) == text.size();
}

// The length of the %e text of a number of digits significant digits and exponent exponent,
// without its sign: "1e+05", "1.25e-07".
std::size_t ScientificLength(std::size_t digits, int exponent) {
    const std::size_t point = digits > 1 ? 1 : 0;
    const std::size_t exponentDigits = exponent <= -100 || exponent >= 100 ? 3 : 2;
    return digits + point + 2 + exponentDigits;
}

enum class Decision { Written, NotWritten, Undecided };

std::uint64_t DigitsValue(std::string_view digits, std::uint64_t value) {
    for (const char c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Whether a plain decimal is the shortest text of its double, as std::to_chars writes it: the
// shortest digits, in fixed notation when that is no longer than the scientific one (to_chars
// takes fixed on a tie). Decides only decimals of up to kExactDigits significant digits within
// the powers of ten that a double holds exactly; *real is their value.
Decision DecideRealText(const PlainDecimal& decimal, double* real) {
    const std::string_view integer = decimal.integer;
    const std::string_view fraction = decimal.fraction;
    // Written texts have no leading zero but the one before the point, and no trailing zero
    // after it.
    if ((integer.size() > 1 && integer.front() == '0') ||
        (!fraction.empty() && fraction.back() == '0')) {
        return Decision::NotWritten;
    }
    if (integer.size() + fraction.size() > static_cast<std::size_t>(kMaxExactPower)) {
        return Decision::Undecided;
    }
    // The significant digits run from the first digit that is not 0 to the last.
    std::size_t significant = 0;
    int exponent = static_cast<int>(integer.size()) - 1;
    if (fraction.empty()) {
        significant = integer.find_last_not_of('0') + 1;  // 0 for "0"
    } else if (integer == "0") {
        const std::size_t zeros = fraction.find_first_not_of('0');
        significant = fraction.size() - zeros;
        exponent = -static_cast<int>(zeros) - 1;
    } else {
        significant = integer.size() + fraction.size();
    }
    if (significant == 0 || significant > static_cast<std::size_t>(kExactDigits)) {
        return Decision::Undecided;  // "0", "-0", or too many digits to decide here
    }
    const std::size_t fixedLength = integer.size() + (fraction.empty() ? 0 : 1 + fraction.size());
    if (fixedLength > ScientificLength(significant, exponent)) {
        return Decision::NotWritten;
    }
    if (fraction.empty()) {
        const auto digits = static_cast<double>(DigitsValue(integer.substr(0, significant), 0));
        *real = digits * kExactPowersOfTen[integer.size() - significant];
    } else {
        const auto digits = static_cast<double>(DigitsValue(fraction, DigitsValue(integer, 0)));
        *real = digits / kExactPowersOfTen[fraction.size()];
    }
    if (decimal.negative) {
        *real = -*real;
    }
    return Decision::Written;
}

// The rule itself: read the text as a number and write it back.
WrittenNumber ReadByConversion(std::string_view text) {
    WrittenNumber number;
    const char* end = text.data() + text.size();
    if (const auto [stop, error] = std::from_chars(text.data(), end, number.integer);
        error == std::errc() && stop == end && IntegerText(number.integer) == text) {
        number.type = WrittenNumber::Type::Integer;
        return number;
    }
    if (const auto [stop, error] = std::from_chars(text.data(), end, number.real);
        error == std::errc() && stop == end && std::isfinite(number.real) &&
        ShortestRealText(number.real, false) == text) {
        number.type = WrittenNumber::Type::Real;
    }
    return number;
}

// A plain decimal without a point in the range of an int, as IntegerText writes it.
bool ReadPlainInteger(const PlainDecimal& decimal, int* integer) {
    if (!decimal.fraction.empty() || decimal.integer.size() > 10 ||
        (decimal.integer.size() > 1 && decimal.integer.front() == '0') ||
        (decimal.negative && decimal.integer == "0")) {
        return false;
    }
    std::int64_t value = 0;
    for (const char c : decimal.integer) {
        value = value * 10 + (c - '0');
    }
    value = decimal.negative ? -value : value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return false;
    }
    *integer = static_cast<int>(value);
    return true;
}

}  // namespace

std::string IntegerText(int value) {
    std::string text;
    AppendNumber(text, value);
    return text;
}

std::string ShortestRealText(double real, bool decimalComma) {
    std::string text;
    AppendShortestReal(text, real, decimalComma);
    return text;
}

WrittenNumber ReadWrittenNumber(std::string_view text) {
    WrittenNumber number;
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '-')) {
        return number;
    }
    PlainDecimal decimal;
    if (!SplitPlainDecimal(text, &decimal)) {
        return ReadByConversion(text);
    }
    if (ReadPlainInteger(decimal, &number.integer)) {
        number.type = WrittenNumber::Type::Integer;
        return number;
    }
    switch (DecideRealText(decimal, &number.real)) {
        case Decision::Written:
            number.type = WrittenNumber::Type::Real;
            return number;
        case Decision::NotWritten:
            number.type = text.size() <= kFiniteDecimalLength ? WrittenNumber::Type::Decimal
                                                              : WrittenNumber::Type::None;
            return number;
        case Decision::Undecided:
            break;
    }
    return ReadByConversion(text);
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

void ValueText::AppendReal(std::string& out, double real) const {
    if (format_.empty()) {
        AppendShortestReal(out, real, decimalComma_);
        return;
    }
    out += Real(real);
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
            AppendNumber(out, LVR::ExprValueInt(value));
            return;
        case LVRUTL_TYPE_REAL:
            AppendReal(out, LVR::ExprValueReal(value));
            return;
        case LVRUTL_TYPE_STRING:
            break;
    }
    const ZURUnicodeString text = LVR::ExprValueString(value);
    out.append(text.CastToCharPtr(), static_cast<std::size_t>(text.GetLengthInByte()));
}

}  // namespace lvrcalc
