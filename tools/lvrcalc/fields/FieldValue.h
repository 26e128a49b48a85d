// How lvrcalc reads the text of a CSV field or of a -D value as a typed expression value, and
// how it holds a missing value. The text is never changed on the way: a field is typed a number
// only when writing that number back (NumberText.h) gives exactly the field's text, so that a
// copied field comes out as it went in. Stateless; thread-safe.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprValue.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace lvrcalc {

// What a text was read as. Missing is an empty field or a --null text. NumericText is a number
// written in another way than lvrcalc writes it ("0042", "2.50", "+1.", " 3 "): it stays a
// string, which the language reads as that number wherever a number is needed. Text is anything
// the language would not read as a number; in a column that holds numbers it reads as missing.
// BelowLimit and OverLimit are the marks of assay tables for a value under the detection limit
// ("<0.01") and over the range (">10").
enum class FieldKind { Missing, Number, NumericText, Text, BelowLimit, OverLimit };

// How a "<x" or ">x" field reads: as missing, x / 2, 0 or x.
enum class LimitReading { Missing, Half, Zero, Value };

struct FieldTyping {
    std::vector<std::string> nulls;  // texts read as missing besides the empty text (--null)
    bool decimalComma = false;       // numbers are written with a decimal comma (--decimal-comma)
    // --missing-as-zero: a missing field is null, which the language counts as 0, and text in a
    // column of numbers stays text.
    bool missingAsZero = false;
    LimitReading belowLimit = LimitReading::Missing;  // --bdl
    LimitReading overLimit = LimitReading::Missing;   // --odl
};

// Stores into value what text stands for and says what it was read as. A missing field is a NaN
// real (null with missingAsZero); so is Text in a column that holds numbers (numbersColumn),
// unless missingAsZero. A limit is a real as its reading says, or missing. A decimal integer in
// the 32-bit range written as lvrcalc writes it is an int; another number that lvrcalc writes
// back unchanged is a real; everything else is a string holding text as it stands. With a
// decimal comma a number written otherwise ("2,50") is a real nonetheless, since the language
// does not read a comma: NumericText then means that the real does not write back as the text.
FieldKind StoreFieldValue(std::string_view text, const FieldTyping& typing, bool numbersColumn,
                          LVRUTLExprValue* value);

// The number that text is written as, blanks around it allowed, as a field of NumericText
// reads; false when it is none.
bool ReadNumberText(std::string_view text, double* real);

// A missing value is a NaN real, so that arithmetic carries it on without failing. A null value
// (any missing value with --missing-as-zero) counts as missing too, and so does the empty text,
// which is written as an empty field and so reads back as missing.
void SetMissing(LVRUTLExprValue* value);
// Inline and read from the plain record: it is asked of every value a block or a host hands on.
inline bool IsMissing(const LVRUTLExprValue* value) {
    switch (value->type) {
        case LVRUTL_TYPE_NULL:
            return true;
        case LVRUTL_TYPE_REAL:
            return std::isnan(value->payload.real);
        case LVRUTL_TYPE_STRING:
            return value->payload.string->GetLengthInByte() == 0;
        default:
            return false;
    }
}

}  // namespace lvrcalc
