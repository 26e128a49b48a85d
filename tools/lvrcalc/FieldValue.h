// How lvrcalc reads the text of a CSV field or of a -D value as a typed expression value: no
// text is null, a number is an int or a real, anything else a string. Stateless; thread-safe.
#pragma once

#include <string_view>

struct LVRUTLExprValue;

namespace lvrcalc {

// Stores into value what text stands for. Empty or blank text (spaces and tabs only) is null; a
// decimal integer in the 32-bit range is an int; any other decimal number ("2.5", "-1e3",
// ".5") is a real; everything else, "inf" and "nan" included, is a string holding text as it
// stands. Blanks around a number are ignored.
void StoreFieldValue(std::string_view text, LVRUTLExprValue* value);

}  // namespace lvrcalc
