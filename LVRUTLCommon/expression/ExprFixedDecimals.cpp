/*
 * Formats a finite double as fixed-point text using integer arithmetic only, so the digits come
 * from the exact binary value with a single rounding. The double is split into mantissa and
 * exponent, the mantissa is multiplied by a power of ten into 128 bits, and the binary exponent is
 * then applied as a shift, rounding half to even when it is negative. The resulting integer
 * becomes reversed digits, which the formatter lays out with padding, sign and point. Values whose
 * scaled integer exceeds 64 bits are refused with false, not approximated.
 */
#include "LVRUTLCommon/expression/internal/ExprFixedDecimals.h"

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lvrutl::internal {
namespace {

// An unsigned 128-bit number as two halves.
struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

Wide Multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t mask = 0xFFFFFFFFu;
    const std::uint64_t a0 = a & mask;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & mask;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0;
    const std::uint64_t p01 = a0 * b1;
    const std::uint64_t p10 = a1 * b0;
    const std::uint64_t p11 = a1 * b1;
    // Sums three values below 2^32, so it cannot overflow; its upper half is the carry into the
    // high word.
    const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & mask)};
}

bool Less(Wide a, Wide b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

bool Equal(Wide a, Wide b) {
    return a.high == b.high && a.low == b.low;
}

// value / 2^shift rounded half to even, for 0 < shift; false when it does not fit 64 bits.
bool DivideByPowerOfTwo(Wide value, int shift, std::uint64_t* rounded) {
    if (shift >= 128) {
        *rounded = 0;  // value < 2^117, less than half of 2^shift
        return true;
    }
    Wide quotient{};
    Wide remainder{};
    Wide half{};
    // Shifting a 64-bit integer by 64 is undefined in C++, hence separate cases below, at and
    // above 64. Each keeps every shift count between 1 and 63.
    if (shift < 64) {
        const std::uint64_t bits = (std::uint64_t{1} << shift) - 1;
        quotient = {value.high >> shift, (value.low >> shift) | (value.high << (64 - shift))};
        remainder = {0, value.low & bits};
        half = {0, std::uint64_t{1} << (shift - 1)};
    } else if (shift == 64) {
        quotient = {0, value.high};
        remainder = {0, value.low};
        half = {0, std::uint64_t{1} << 63};
    } else {
        const int highShift = shift - 64;
        quotient = {0, value.high >> highShift};
        remainder = {value.high & ((std::uint64_t{1} << highShift) - 1), value.low};
        half = {std::uint64_t{1} << (highShift - 1), 0};
    }
    if (quotient.high != 0)
        return false;
    // An exact tie goes to the even quotient: 0.125 with 2 decimals scales to 12.5 and gives 12,
    // while 0.375 scales to 37.5 and gives 38.
    const bool up = Less(half, remainder) || (Equal(half, remainder) && (quotient.low & 1) != 0);
    // Adding one here would wrap to zero.
    if (up && quotient.low == UINT64_MAX)
        return false;
    *rounded = quotient.low + (up ? 1 : 0);
    return true;
}

constexpr std::uint64_t kPowersOfTen[kExprMostFixedDecimals + 1] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
};

// |x| * 10^decimals rounded half to even, from the exact binary value of |x|; false when the
// whole number does not fit 64 bits.
bool ScaledMagnitude(double x, int decimals, std::uint64_t* scaled) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    // The mask also drops the sign bit, which is why the result is a magnitude.
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // |x| = mantissa * 2^exponent exactly; subnormals have no hidden bit.
    const std::uint64_t mantissa =
        biasedExponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    // 1075 is the exponent bias 1023 plus the 52 fraction bits. Subnormals share the exponent of
    // the smallest normals, so a stored 0 counts as 1.
    const int exponent = (biasedExponent == 0 ? 1 : biasedExponent) - 1075;
    const Wide product = Multiply(mantissa, kPowersOfTen[decimals]);
    if (exponent < 0)
        return DivideByPowerOfTwo(product, -exponent, scaled);
    // The order matters: exponent >= 64 is ruled out first, and exponent 0 skips the right shift,
    // which would otherwise be by 64.
    if (product.high != 0 || exponent >= 64 ||
        (exponent > 0 && (product.low >> (64 - exponent)) != 0))
        return false;
    *scaled = product.low << exponent;
    return true;
}

// "00" to "99": two digits per division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of n, least significant first, padded with zeros to at least fewest
// digits; returns their count.
int WriteDigits(std::uint64_t n, int fewest, char* digits) {
    int count = 0;
    // Emits the units digit of each pair first: 1234 gives '4', '3', then '2', '1'.
    while (n >= 100) {
        const auto pair = static_cast<std::size_t>(n % 100) * 2;
        n /= 100;
        digits[count++] = kDigitPairs[pair + 1];
        digits[count++] = kDigitPairs[pair];
    }
    if (n >= 10) {
        const auto pair = static_cast<std::size_t>(n) * 2;
        digits[count++] = kDigitPairs[pair + 1];
        digits[count++] = kDigitPairs[pair];
    } else if (n > 0) {
        digits[count++] = static_cast<char>('0' + n);
    }
    // Also covers n == 0, for which no digit has been written yet.
    while (count < fewest)
        digits[count++] = '0';
    return count;
}

}  // namespace

// Writes text only after all checks have passed, so a false return leaves it unchanged.
bool ExprFormatFixed(double x, int width, int decimals, bool alwaysPoint,
                     char (&text)[kExprFixedTextSize]) {
    // Non-finite values must stop here because ScaledMagnitude would read their exponent as an
    // ordinary one, and decimals indexes kPowersOfTen. The integer rounding ignores the
    // floating-point mode, so modes other than to-nearest are refused.
    if (!std::isfinite(x) || decimals < 0 || decimals > kExprMostFixedDecimals ||
        std::fegetround() != FE_TONEAREST)
        return false;
    std::uint64_t scaled = 0;
    if (!ScaledMagnitude(x, decimals, &scaled))
        return false;

    char digits[24];
    // One digit more than decimals guarantees a digit before the point: 0.05 with 2 decimals
    // scales to 5, is padded to 005 and prints as 0.05.
    const int count = WriteDigits(scaled, decimals + 1, digits);

    // Taken from the sign bit, so -0.0 and negatives that round to zero keep their minus: -0.001
    // with 2 decimals gives -0.00.
    const bool negative = std::signbit(x);
    const bool point = decimals > 0 || alwaysPoint;
    const int length = (negative ? 1 : 0) + count + (point ? 1 : 0);
    const int padding = width > length ? width - length : 0;
    // Equality fails too, since the terminating null needs a place.
    if (padding + length >= static_cast<int>(kExprFixedTextSize))
        return false;

    char* out = text;
    for (int i = 0; i < padding; ++i)
        *out++ = ' ';
    if (negative)
        *out++ = '-';
    // Digits are stored in reverse, so both loops count down, splitting at index decimals. For
    // -1.5 with width 6 and 2 decimals, scaled is 150, length 5 and padding 1, giving one space
    // and then -1.50.
    for (int i = count - 1; i >= decimals; --i)
        *out++ = digits[i];
    if (point)
        *out++ = '.';
    for (int i = decimals - 1; i >= 0; --i)
        *out++ = digits[i];
    *out = '\0';
    return true;
}

}  // namespace lvrutl::internal
