// How lvrcalc reads the text of a CSV field or of a -D value as a typed expression value. The
// text is never changed on the way: a field is typed a number only when writing that number back
// (NumberText.h) gives exactly the field's text, so that a copied field comes out as it went in.
// Stateless; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LVRUTLExprValue;

namespace lvrcalc {

// What a text was read as. NumericText is a number written in another way than lvrcalc writes
// it ("0042", "2.50", "+1.", " 3 "): it stays a string, which the language reads as that number
// wherever a number is needed. Text is anything the language would not read as a number.
enum class FieldKind { Null, Number, NumericText, Text };

struct FieldTyping {
    std::vector<std::string> nulls;  // texts read as null besides the empty text (--null)
    bool decimalComma = false;       // numbers are written with a decimal comma (--decimal-comma)
};

// Stores into value what text stands for and says what it was read as. The empty text and the
// texts of typing.nulls are null; a decimal integer in the 32-bit range written as lvrcalc writes
// it is an int; another number that lvrcalc writes back unchanged is a real; everything else is a
// string holding text as it stands. With a decimal comma a number written otherwise ("2,50") is
// a real nonetheless, since the language does not read a comma: NumericText then means that the
// real does not write back as the text.
FieldKind StoreFieldValue(std::string_view text, const FieldTyping& typing, LVRUTLExprValue* value);

}  // namespace lvrcalc
