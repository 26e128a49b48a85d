// The fixed-decimals form of DoubleToStr. It works on the digits of the 16-digit text rather than
// on the binary value, so that 2.345 shows as "2.35" although the double lies just below 2.345.
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace {

constexpr std::size_t kNone = std::string::npos;

// A negative exponent larger than the wanted decimals shows as zero; any other exponent form is
// kept as printed, since fixed decimals would need dozens of digits.
std::string ExponentForm(const std::string& text, int decimals) {
    const std::size_t minus = text.find('-', 1);
    if (minus == kNone)
        return text;
    int exponent = 0;
    const ZURUnicodeString written(text.c_str() + minus + 1);
    if (written.ConvertToNum(&exponent, "%d") == 0 || exponent <= decimals)
        return text;
    return "0." + std::string(static_cast<std::size_t>(decimals), '0');
}

// Adds one in the last digit of a decimal text, carrying through nines ("-9.99" becomes
// "-10.00"). Working on the digits keeps the carry exact at every magnitude.
void AddOneInLastPlace(std::string& text) {
    const std::size_t first_digit = text[0] == '-' ? 1 : 0;
    for (std::size_t i = text.size(); i > first_digit; --i) {
        char& digit = text[i - 1];
        if (digit == '.')
            continue;
        if (digit != '9') {
            ++digit;
            return;
        }
        digit = '0';
    }
    text.insert(first_digit, 1, '1');
}

// Cuts the text after `decimals` digits of its fraction; a first dropped digit of 5 to 9 rounds
// the kept digits away from zero.
std::string RoundedToDecimals(std::string text, std::size_t point, int decimals) {
    const auto kept_fraction = static_cast<std::size_t>(decimals);
    const char first_dropped = text[point + 1 + kept_fraction];
    text.resize(decimals == 0 ? point : point + 1 + kept_fraction);
    if (first_dropped >= '5')
        AddOneInLastPlace(text);
    return text;
}

// Exactly `decimals` digits after the point: rounded when there are more, zeros appended when
// there are fewer, and no point at all for 0 decimals of a whole number.
std::string WithDecimals(std::string text, int decimals) {
    const std::size_t point = text.find('.');
    const std::size_t fraction = point == kNone ? 0 : text.size() - point - 1;
    const auto wanted = static_cast<std::size_t>(decimals);
    if (point != kNone && wanted < fraction)
        return RoundedToDecimals(text, point, decimals);
    if (wanted == 0)
        return text;
    if (point == kNone)
        text += '.';
    text.append(wanted - fraction, '0');
    return text;
}

// "12.500" becomes "12.5", "12.00" becomes "12"; a whole number without a point stays.
void TrimTrailingZeros(std::string& text) {
    if (text.find('.') == kNone)
        return;
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
}

ZURUnicodeString PaddedToWidth(const std::string& text, int width) {
    const std::size_t length = text.size();
    if (width <= 0 || static_cast<std::size_t>(width) <= length) {
        return ZURUnicodeString(text.c_str(), length);
    }
    const std::string padded = std::string(static_cast<std::size_t>(width) - length, ' ') + text;
    return ZURUnicodeString(padded.c_str(), padded.size());
}

}  // namespace

ZURUnicodeString LVRUTLConversionFunctions::DoubleToStr(double value, int width, int decimals,
                                                        bool trimZeros) {
    const int wanted = std::max(decimals, 0);
    std::string text = DoubleToStr(value).ConvertToChar();
    if (!std::isfinite(value))
        return PaddedToWidth(text, width);
    if (text.find_first_of("eE") != kNone)
        return PaddedToWidth(ExponentForm(text, wanted), width);
    text = WithDecimals(text, wanted);
    if (trimZeros)
        TrimTrailingZeros(text);
    return PaddedToWidth(text, width);
}
