/*
 * Types one field text as missing, number, limit or text and stores the matching value.
 * StoreFieldValue tries these in a fixed order: null texts first, then a < or > mark, then a
 * number through StoreNumber or, with a decimal comma, StoreCommaNumber. The helpers keep apart
 * what a number is worth and how it was written: one that would not write back as the same text is
 * reported as NumericText. The parsing done here goes through ParseWhole, which accepts a text
 * only when it is used up to its end.
 */
#include "fields/FieldValue.h"

#include "fields/NumberText.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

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

// from_chars takes no leading plus, so it is dropped here. Both tests of the result matter:
// "12abc" parses without error but stops after 12, so stop is not end and the text is refused.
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

// The number after a limit's '<' or '>', written with a point or, with decimalComma, a comma.
bool ReadLimit(std::string_view text, bool decimalComma, double* real) {
    std::string pointed(text.substr(1));
    // Commas are turned only when there is no point: "<0,5" gives 0.5, while "<1,234.5" keeps its
    // comma and is refused.
    if (decimalComma && pointed.find('.') == std::string::npos) {
        std::replace(pointed.begin(), pointed.end(), ',', '.');
    }
    return ReadReal(pointed, real);
}

// Stores the reading of a limit x; false when it is missing.
bool StoreLimit(double limit, LimitReading reading, LVRUTLExprValue* value) {
    switch (reading) {
        case LimitReading::Missing:
            return false;
        case LimitReading::Half:
            // A ">10" read as Half becomes 5, just as "<10" does.
            LVR::ExprValueSetReal(value, limit / 2);
            return true;
        case LimitReading::Zero:
            LVR::ExprValueSetReal(value, 0.0);
            return true;
        case LimitReading::Value:
            break;
    }
    LVR::ExprValueSetReal(value, limit);
    return true;
}

FieldKind StoreCommaNumber(std::string_view text, LVRUTLExprValue* value) {
    std::string pointed(text);
    if (pointed.find('.') == std::string::npos) {
        std::replace(pointed.begin(), pointed.end(), ',', '.');
    }
    int integer = 0;
    // The write-back test keeps "0042" from becoming the int 42, whose text is "42".
    if (ParseWhole(std::string_view(pointed), &integer) && IntegerText(integer) == text) {
        LVR::ExprValueSetInt(value, integer);
        return FieldKind::Number;
    }
    double real = 0.0;
    // "2,50" becomes the real 2.5 here, but as that does not write back as "2,50" the kind is
    // NumericText. A text without point or comma, such as "0042", is left to StoreNumber.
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

// Read real only after true: for "12abc" it already holds 12 when false comes back.
bool ReadNumberText(std::string_view text, double* real) {
    return ReadReal(text, real);
}

FieldKind StoreFieldValue(std::string_view text, const FieldTyping& typing, bool numbersColumn,
                          LVRUTLExprValue* value) {
    // The match with nulls is exact, so blanks around a null text make it another text. Returning
    // here for an empty text also means that front() below has a character to read.
    if (text.empty() ||
        std::find(typing.nulls.begin(), typing.nulls.end(), text) != typing.nulls.end()) {
        typing.missingAsZero ? LVR::ExprValueSetNull(value) : SetMissing(value);
        return FieldKind::Missing;
    }
    double limit = 0.0;
    // A mark with no number after it, as in "<abc", falls through and is typed like other text.
    if ((text.front() == '<' || text.front() == '>') &&
        ReadLimit(text, typing.decimalComma, &limit)) {
        const bool below = text.front() == '<';
        const FieldKind kind = below ? FieldKind::BelowLimit : FieldKind::OverLimit;
        if (StoreLimit(limit, below ? typing.belowLimit : typing.overLimit, value)) {
            return kind;
        }
        // Read as missing; with --missing-as-zero the mark stays text, as it always was.
        if (!typing.missingAsZero) {
            SetMissing(value);
            return kind;
        }
    }
    const FieldKind kind =
        typing.decimalComma ? StoreCommaNumber(text, value) : StoreNumber(text, value);
    // The kind stays Text though the value becomes missing, so the caller can still tell this from
    // an empty field.
    if (kind == FieldKind::Text && numbersColumn && !typing.missingAsZero) {
        SetMissing(value);
    }
    return kind;
}

void SetMissing(LVRUTLExprValue* value) {
    LVR::ExprValueSetReal(value, std::numeric_limits<double>::quiet_NaN());
}

}  // namespace lvrcalc
