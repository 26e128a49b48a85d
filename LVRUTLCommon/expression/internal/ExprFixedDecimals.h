// A real written with a fixed number of decimals, exactly as printf's "%*.*f" writes it in the C
// locale, for the cases that format() meets on every record: the exact binary value rounded half
// to even, as the C library rounds under the default rounding mode. Everything it does not cover
// it leaves to the printf form. No state; any thread.
#pragma once

#include <cstddef>

namespace lvrutl::internal {

// Room for the longest text ExprFormatFixed writes, its NUL included.
inline constexpr std::size_t kExprFixedTextSize = 64;

// The most decimals ExprFormatFixed writes.
inline constexpr int kExprMostFixedDecimals = 17;

// Writes x as std::snprintf(text, kExprFixedTextSize, alwaysPoint ? "%#*.*f" : "%*.*f", width,
// decimals, x) would in the C locale, NUL-terminated at the end of room, points *text at its
// first character and returns true. Covers a finite x, 0 <= decimals <= kExprMostFixedDecimals,
// a whole number of |x| * 10^decimals below 2^64, a width below kExprFixedTextSize, and a value
// that prints alike in every rounding mode or a rounding mode to nearest. Otherwise returns
// false and leaves room and *text as they were.
bool ExprFormatFixed(double x, int width, int decimals, bool alwaysPoint,
                     char (&room)[kExprFixedTextSize], const char** text);

}  // namespace lvrutl::internal
