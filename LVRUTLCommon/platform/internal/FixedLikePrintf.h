// A number-to-text primitive beside the other locale-free ones: a real written with a fixed
// number of decimals exactly as printf's "%*.*f" writes it in the C locale, without printf, for
// the cases that the expression language's format() meets on every record: the exact binary value
// rounded half to even, as the C library rounds under the default rounding mode. Everything it
// does not cover it leaves to printf itself. Not the conversion functions' own fixed-decimals
// rule (text/ConversionFixedDecimals.cpp), which rounds differently. No state; any thread. Not
// installed.
#pragma once

#include <cstddef>

namespace lvrutl::internal {

// Room for the longest text FormatFixedLikePrintf writes, its NUL included.
inline constexpr std::size_t kFixedLikePrintfRoom = 64;

// The most decimals FormatFixedLikePrintf writes.
inline constexpr int kFixedLikePrintfMostDecimals = 17;

// Writes x as std::snprintf(text, kFixedLikePrintfRoom, alwaysPoint ? "%#*.*f" : "%*.*f", width,
// decimals, x) would in the C locale, NUL-terminated at the end of room, points *text at its
// first character and returns true. Covers a finite x, 0 <= decimals <=
// kFixedLikePrintfMostDecimals, a whole number of |x| * 10^decimals below 2^64, a width below
// kFixedLikePrintfRoom, and a value that prints alike in every rounding mode or a rounding mode to
// nearest. Otherwise returns false and leaves room and *text as they were.
bool FormatFixedLikePrintf(double x, int width, int decimals, bool alwaysPoint,
                           char (&room)[kFixedLikePrintfRoom], const char** text);

}  // namespace lvrutl::internal
