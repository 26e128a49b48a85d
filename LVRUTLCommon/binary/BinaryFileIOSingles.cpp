// Rounding a double to the binary32 pattern of a single and widening it back, done on the bit
// patterns: the images then depend neither on the caller's rounding mode nor on the
// flush-to-zero and denormals-are-zero settings that fast-math hosts switch on, and a double
// beyond the single range is never converted by the hardware. NaNs behave as in the hardware
// conversions: sign and upper payload kept, made quiet. ByteImages.h rounds the doubles that give
// normal singles and widens normal singles and zeros inline; what is here is the general rounding
// and widening, for every other value.
#include "LVRUTLCommon/binary/internal/ByteImages.h"

namespace lvrutl::internal {
namespace {

constexpr int kDoubleBias = 1023;
constexpr int kSingleBias = 127;
constexpr std::uint64_t kDoubleMantissa = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kDoubleInfinity = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t kDoubleQuietBit = std::uint64_t{1} << 51;
constexpr std::uint32_t kSingleMantissa = (std::uint32_t{1} << 23) - 1;
constexpr std::uint32_t kSingleInfinity = std::uint32_t{0xFF} << 23;
constexpr std::uint32_t kSingleQuietBit = std::uint32_t{1} << 22;

// The nearest single, ties to even, with the sign of the double (so a tiny value gives a
// signed zero).
std::uint32_t RoundToSingle(std::uint64_t bits) {
    const std::uint32_t sign = static_cast<std::uint32_t>(bits >> 32) & kSingleSignBit;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t mantissa = bits & kDoubleMantissa;
    if (exponent == 0x7FF) {
        const std::uint32_t payload =
            mantissa == 0
                ? 0
                : kSingleQuietBit | static_cast<std::uint32_t>(mantissa >> kDroppedMantissaBits);
        return sign | kSingleInfinity | payload;
    }
    if (exponent == 0) {
        return sign;  // zero or a subnormal double: far below the smallest single
    }
    const int singleExponent = exponent - kDoubleBias + kSingleBias;
    if (singleExponent >= 0xFF) {
        return sign | kSingleInfinity;
    }
    // Below the normal range the single is subnormal: exponent field 0, scale of field 1, and
    // every step further down drops one more bit.
    const int field = singleExponent < 1 ? 1 : singleExponent;
    const int shift = kDroppedMantissaBits + (field - singleExponent);
    if (shift > 53) {
        return sign;  // below half the smallest subnormal single
    }
    const std::uint64_t significand = mantissa | (std::uint64_t{1} << 52);
    std::uint64_t kept = significand >> shift;
    const std::uint64_t rest = significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        ++kept;
    }
    // kept holds the leading bit at bit 23 (normal) or below (subnormal); added to the field
    // less one, a carry out of the mantissa moves into the exponent, up to infinity at most.
    return sign | static_cast<std::uint32_t>((static_cast<std::uint64_t>(field - 1) << 23) + kept);
}

}  // namespace

std::uint32_t SingleImageBitsBeyondNormals(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const std::uint32_t single = RoundToSingle(bits);
    return (single & ~kSingleSignBit) == 0 ? 0 : single;
}

double DoubleFromSingleBitsBeyondNormals(std::uint32_t bits) {
    const std::uint64_t sign = static_cast<std::uint64_t>(bits & kSingleSignBit) << 32;
    const int exponent = static_cast<int>((bits >> 23) & 0xFF);
    std::uint64_t mantissa = bits & kSingleMantissa;
    if (exponent == 0xFF) {
        const std::uint64_t payload =
            mantissa == 0 ? 0 : (mantissa << kDroppedMantissaBits) | kDoubleQuietBit;
        return DoubleFromBits(sign | kDoubleInfinity | payload);
    }
    if (exponent == 0 && mantissa == 0) {
        return DoubleFromBits(sign);
    }
    int doubleExponent = exponent - kSingleBias + kDoubleBias;
    if (exponent == 0) {
        // A subnormal single is a normal double: move its leading bit up to the hidden place.
        doubleExponent = 1 - kSingleBias + kDoubleBias;
        while ((mantissa & (kSingleMantissa + 1)) == 0) {
            mantissa <<= 1;
            --doubleExponent;
        }
        mantissa &= kSingleMantissa;
    }
    return DoubleFromBits(sign | static_cast<std::uint64_t>(doubleExponent) << 52 |
                          mantissa << kDroppedMantissaBits);
}

}  // namespace lvrutl::internal
