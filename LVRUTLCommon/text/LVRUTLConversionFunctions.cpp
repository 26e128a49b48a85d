#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include "LVRUTLCommon/platform/internal/LocaleFreeText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>

namespace {

// 10^308 is the largest finite power of ten; more digits than that change nothing.
constexpr int kMaxRoundDigits = 308;
// From 2^52 up a double is a whole number: there is no fraction left to round.
constexpr double kFirstWithoutFraction = 4503599627370496.0;

// Exact up to 10^22, which covers every digit count whose scale must be exact.
double PowerOfTen(int exponent) {
    double power = 1.0;
    for (int i = 0; i < exponent; ++i)
        power *= 10.0;
    return power;
}

// The real written in text, when strtod accepts it under the length rule of SafeStrToDouble.
std::optional<double> ReadValidatedReal(const char* text, int length) {
    if (length == 0 || text == nullptr)
        return std::nullopt;
    char* stop = nullptr;
    const double value = lvrutl::internal::StrtodLocaleFree(text, &stop);
    const std::ptrdiff_t consumed = stop - text;
    const bool accepted = length < 0 ? *stop == '\0' && consumed > 0 : consumed >= length;
    if (!accepted)
        return std::nullopt;
    return value;
}

// Truncation toward zero that saturates at the 32-bit bounds, as the platform's integer scan
// does, instead of converting an out-of-range real (undefined behaviour).
int TruncateToInt(double value) {
    if (value <= -2147483649.0)
        return INT_MIN;
    if (value >= 2147483648.0)
        return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

ZURUnicodeString LVRUTLConversionFunctions::BoolToStr(bool b) {
    return b ? "true" : "false";
}

ZURUnicodeString LVRUTLConversionFunctions::CharToStr(char c) {
    const char text[2] = {c, '\0'};
    return ZURUnicodeString(text);
}

ZURUnicodeString LVRUTLConversionFunctions::DoubleToStr(double value) {
    ZURUnicodeString text;
    text.BuildFromNum(value, "%.16g");
    return text;
}

double LVRUTLConversionFunctions::Round(double value, int digits) {
    const int clamped = std::clamp(digits, -kMaxRoundDigits, kMaxRoundDigits);
    const double power = PowerOfTen(clamped < 0 ? -clamped : clamped);
    const double scaled = clamped >= 0 ? value * power : value / power;
    if (!(std::fabs(scaled) < kFirstWithoutFraction))
        return value;
    const double rounded = std::floor(scaled + 0.5);
    return clamped >= 0 ? rounded / power : rounded * power;
}

double LVRUTLConversionFunctions::ConvertStrToDouble(char* text, char** end) {
    const char* stop = nullptr;
    const double value = ConvertStrToDouble(static_cast<const char*>(text), &stop);
    if (end != nullptr)
        *end = text + (stop - text);
    return value;
}

double LVRUTLConversionFunctions::ConvertStrToDouble(const char* text, const char** end) {
    if (text == nullptr) {
        if (end != nullptr)
            *end = text;
        return 0.0;
    }
    char* stop = nullptr;
    const double value = lvrutl::internal::StrtodLocaleFree(text, &stop);
    if (end != nullptr)
        *end = stop;
    return value;
}

double LVRUTLConversionFunctions::SafeStrToDouble(const ZURUnicodeString& text,
                                                  double defaultValue) {
    double value = 0.0;
    if (text.ConvertToNum(&value, "%lf") == 0)
        return defaultValue;
    return value;
}

int LVRUTLConversionFunctions::SafeStrToInt(const ZURUnicodeString& text, int defaultValue) {
    int value = 0;
    if (text.ConvertToNum(&value, "%d") == 0)
        return defaultValue;
    return value;
}

double LVRUTLConversionFunctions::SafeStrToDouble(const char* text, int length,
                                                  double defaultValue) {
    return ReadValidatedReal(text, length).value_or(defaultValue);
}

int LVRUTLConversionFunctions::SafeStrToInt(const char* text, int length, int defaultValue) {
    const std::optional<double> value = ReadValidatedReal(text, length);
    if (!value || std::isnan(*value))
        return defaultValue;
    return TruncateToInt(*value);
}
