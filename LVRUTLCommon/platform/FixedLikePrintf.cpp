#include "LVRUTLCommon/platform/internal/FixedLikePrintf.h"

#include <array>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lvrutl::internal {
namespace {

// --- Rounding to nearest, and telling whether the C library does.

// Whether printf rounds to nearest now: glibc's printf rounds as fegetround() answers. Asked of
// the C library rather than worked out from a sum, since an emulator such as valgrind computes
// every sum to nearest whatever the mode, while its printf still follows the mode.
bool RoundsToNearest() {
    return std::fegetround() == FE_TONEAREST;
}

// A whole number of |x| * 10^decimals, and whether rounding cut anything off to get it.
struct Scaled {
    std::uint64_t whole;
    bool inexact;
};

// n / 2^shift rounded half to even, for 0 < shift < 64.
Scaled RoundedShift(std::uint64_t n, int shift) {
    const std::uint64_t quotient = n >> shift;
    const std::uint64_t remainder = n & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
    return {quotient + (up ? 1 : 0), remainder != 0};
}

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
    const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & mask)};
}

bool Less(Wide a, Wide b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

bool Equal(Wide a, Wide b) {
    return a.high == b.high && a.low == b.low;
}

bool IsZero(Wide a) {
    return a.high == 0 && a.low == 0;
}

// value / 2^shift rounded half to even, for 0 < shift; false when it does not fit 64 bits.
bool RoundedShift(Wide value, int shift, Scaled* scaled) {
    if (shift >= 128) {
        *scaled = {0, !IsZero(value)};  // value < 2^117, less than half of 2^shift
        return true;
    }
    Wide quotient{};
    Wide remainder{};
    Wide half{};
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
    const bool up = Less(half, remainder) || (Equal(half, remainder) && (quotient.low & 1) != 0);
    if (up && quotient.low == UINT64_MAX)
        return false;
    *scaled = {quotient.low + (up ? 1 : 0), !IsZero(remainder)};
    return true;
}

constexpr std::uint64_t kPowersOfTen[kFixedLikePrintfMostDecimals + 1] = {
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

// By decimals, the largest mantissa whose product with 10^decimals fits 64 bits.
constexpr auto kLargestIn64Bits = [] {
    std::array<std::uint64_t, kFixedLikePrintfMostDecimals + 1> largest{};
    for (std::size_t i = 0; i < largest.size(); ++i)
        largest[i] = UINT64_MAX / kPowersOfTen[i];
    return largest;
}();

// |x| * 10^decimals rounded half to even, from the exact binary value of |x|; false when the
// whole number does not fit 64 bits. The product of the mantissa and the power of ten fits 64
// bits for the few decimals that reports print, and 128 bits always.
bool ScaledMagnitude(double x, int decimals, Scaled* scaled) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // |x| = mantissa * 2^exponent exactly; subnormals have no hidden bit.
    const std::uint64_t mantissa =
        biasedExponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent = (biasedExponent == 0 ? 1 : biasedExponent) - 1075;
    if (exponent < 0 && exponent > -64 &&
        mantissa <= kLargestIn64Bits[static_cast<std::size_t>(decimals)]) {
        *scaled = RoundedShift(mantissa * kPowersOfTen[decimals], -exponent);
        return true;
    }
    const Wide product = Multiply(mantissa, kPowersOfTen[decimals]);
    if (exponent < 0)
        return RoundedShift(product, -exponent, scaled);
    if (product.high != 0 || exponent >= 64 ||
        (exponent > 0 && (product.low >> (64 - exponent)) != 0))
        return false;
    *scaled = {product.low << exponent, false};
    return true;
}

// --- Digits, written backwards from the end of the room.

// "00" to "99": two digits per division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of pair (below 100), put just before p; the new start.
char* PutPair(std::uint64_t pair, char* p) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[pair * 2], 2);
    return p;
}

// The count lowest decimal digits of *n, zeros included, put just before p; *n keeps the digits
// above them.
char* PutLowDigits(std::uint64_t* n, int count, char* p) {
    for (; count >= 2; count -= 2) {
        p = PutPair(*n % 100, p);
        *n /= 100;
    }
    if (count == 1) {
        *--p = static_cast<char>('0' + *n % 10);
        *n /= 10;
    }
    return p;
}

// Every decimal digit of n, one 0 for 0, put just before p.
char* PutDigits(std::uint64_t n, char* p) {
    while (n >= 100) {
        p = PutPair(n % 100, p);
        n /= 100;
    }
    if (n >= 10)
        return PutPair(n, p);
    *--p = static_cast<char>('0' + n);
    return p;
}

}  // namespace

bool FormatFixedLikePrintf(double x, int width, int decimals, bool alwaysPoint,
                           char (&room)[kFixedLikePrintfRoom], const char** text) {
    if (!std::isfinite(x) || decimals < 0 || decimals > kFixedLikePrintfMostDecimals ||
        width >= static_cast<int>(kFixedLikePrintfRoom))
        return false;
    Scaled scaled{};
    if (!ScaledMagnitude(x, decimals, &scaled))
        return false;
    // A value that rounding leaves as it is prints alike in every mode.
    if (scaled.inexact && !RoundsToNearest())
        return false;

    char* const end = room + kFixedLikePrintfRoom - 1;
    *end = '\0';
    std::uint64_t whole = scaled.whole;
    char* p = PutLowDigits(&whole, decimals, end);
    if (decimals > 0 || alwaysPoint)
        *--p = '.';
    p = PutDigits(whole, p);
    if (std::signbit(x))
        *--p = '-';
    while (end - p < width)
        *--p = ' ';
    *text = p;
    return true;
}

}  // namespace lvrutl::internal
