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
// decimals, x) would in the C locale, and returns true; covers a finite x, 0 <= decimals <=
// kExprMostFixedDecimals, a whole number of |x| * 10^decimals below 2^64, a text shorter than
// kExprFixedTextSize and rounding to nearest. Otherwise returns false and leaves text as it was.
bool ExprFormatFixed(double x, int width, int decimals, bool alwaysPoint,
                     char (&text)[kExprFixedTextSize]);

}  // namespace lvrutl::internal
