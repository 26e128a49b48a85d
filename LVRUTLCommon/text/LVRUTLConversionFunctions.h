// LVRUTLConversionFunctions: numbers, booleans and characters to text and back, rounding to
// decimals, angles between radians, degrees and the packed D.MMSS notation of surveying, and ISO
// 8601 dates to Julian Day Numbers and back. Every number <-> text conversion uses the C locale's
// decimal point whatever the process locale is, because these texts are stored in files and
// exchanged between programs. Stateless and reentrant; text results belong to the caller.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLConversionFunctions {
public:
    LVRUTLConversionFunctions() = default;
    LVRUTLConversionFunctions& operator=(const LVRUTLConversionFunctions&) { return *this; }
    LVRUTLConversionFunctions& operator=(LVRUTLConversionFunctions&&) noexcept { return *this; }

    // "true" or "false".
    static ZURUnicodeString BoolToStr(bool b);
    // The one-character text of c; a NUL gives the empty string.
    static ZURUnicodeString CharToStr(char c);
    // value printed with "%.16g".
    static ZURUnicodeString DoubleToStr(double value);
    // value with exactly `decimals` digits after the point (none for 0 or less), trailing
    // zeros dropped when trimZeros, and padded in front with spaces to at least `width`
    // characters. The rounding is decided on the first dropped digit of the "%.16g" text, halves
    // going away from zero (2.345 gives "2.35"), and is carried out on the digits of that text,
    // so it is exact at every magnitude. Exponent forms stay as they are, except that a negative
    // exponent larger than `decimals` gives "0." followed by `decimals` zeros. Infinities and
    // NaN keep their "%.16g" text ("inf", "-inf", "nan"), only padded.
    static ZURUnicodeString DoubleToStr(double value, int width, int decimals, bool trimZeros);
    // floor(value * 10^digits + 0.5) / 10^digits: halves go toward positive infinity. A negative
    // digits rounds to tens, hundreds, ... (Round(1250, -2) is 1300); digits beyond +-308 count
    // as +-308. A value that has no fraction left at that scale (a magnitude of 2^52 or more once
    // scaled, infinities, NaN) is returned unchanged.
    static double Round(double value, int digits);

    // strtod: leading white space skipped, the first unconverted character stored through end
    // when end is not null. A null text gives 0.0 and a null end.
    static double ConvertStrToDouble(char* text, char** end);
    static double ConvertStrToDouble(const char* text, const char** end);

    // The platform scan of text with "%lf" / "%d"; defaultValue when nothing was read.
    static double SafeStrToDouble(const ZURUnicodeString& text, double defaultValue);
    static int SafeStrToInt(const ZURUnicodeString& text, int defaultValue);
    // strtod of text, accepted when it consumed the whole string (length < 0) or at least
    // `length` characters (length > 0); defaultValue otherwise, for length 0 and for a null text.
    // The int form truncates the accepted real toward zero and, like the platform's integer
    // scan, saturates at INT_MIN and INT_MAX beyond them; a NaN text gives defaultValue.
    static double SafeStrToDouble(const char* text, int length, double defaultValue);
    static int SafeStrToInt(const char* text, int length, int defaultValue);

    // Converts angle as mode selects (1 radians to degrees, 3 degrees to radians, 2 and 9-12
    // radians to packed angle, 4-8 packed angle to radians). *status becomes 0 on success; -1 and
    // a result of 0.0 for an unknown mode or packed minutes or seconds over 60. The packed modes
    // also fail for infinities and NaN, and for radians whose packed degrees do not fit an int.
    // A packed angle too wide for its 16-character "%16.4f" field still takes its minutes and
    // seconds from its four decimals. A null status is not written.
    static double ConvertRadianToAngle(int mode, double angle, int* status);

    // Reads an ISO 8601 date "YYYY-MM-DD" (years 1-9999, proleptic Gregorian) and stores its
    // Julian Day Number (2451545 is 2000-01-01): exactly four digits of year 0001-9999, two of
    // month, two of a day that exists in that month, and nothing after. Returns 0, or -1 without
    // writing for any other text and for a null date or julian.
    static int ConvertDateStrToJulian(const char* date, int* julian);
    // Writes the ISO 8601 date of a Julian Day Number with its NUL (11 bytes) into buffer.
    // Returns 0, or -1 without writing when buffer is null, size is below 11 or the day lies
    // outside years 1-9999 (Julian Day Numbers 1721426 to 5373484).
    static int ConvertJulianToDateStr(int julian, char* buffer, unsigned int size);
};
