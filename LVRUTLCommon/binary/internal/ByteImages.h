// Byte images of 32- and 64-bit patterns in either byte order, and the bit patterns of the
// floating-point images. The same on a little- and a big-endian host: loads are built from
// shifts, stores reverse the bytes by shifts where the host's order is not the image's; compilers
// turn each load or store into one move, or a move and a byte swap, and loops of stores into
// vector code. Not installed; pure functions.
#pragma once

#include <cstdint>
#include <cstring>

namespace lvrutl::internal {

// The loads are written out byte by byte: g++ merges such an expression into one load, but not
// the equivalent loop.
inline std::uint64_t LoadLSB64(const unsigned char* b) {
    using U = std::uint64_t;
    return U{b[0]} | U{b[1]} << 8 | U{b[2]} << 16 | U{b[3]} << 24 | U{b[4]} << 32 | U{b[5]} << 40 |
           U{b[6]} << 48 | U{b[7]} << 56;
}

inline std::uint64_t LoadMSB64(const unsigned char* b) {
    using U = std::uint64_t;
    return U{b[0]} << 56 | U{b[1]} << 48 | U{b[2]} << 40 | U{b[3]} << 32 | U{b[4]} << 24 |
           U{b[5]} << 16 | U{b[6]} << 8 | U{b[7]};
}

inline std::uint32_t LoadLSB32(const unsigned char* b) {
    using U = std::uint32_t;
    return U{b[0]} | U{b[1]} << 8 | U{b[2]} << 16 | U{b[3]} << 24;
}

inline std::uint32_t LoadMSB32(const unsigned char* b) {
    using U = std::uint32_t;
    return U{b[0]} << 24 | U{b[1]} << 16 | U{b[2]} << 8 | U{b[3]};
}

// Whether the host keeps an integer's least significant byte first; the compiler folds it to a
// constant.
inline bool HostIsLittleEndian() {
    const std::uint32_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

inline std::uint64_t ReversedBytes64(std::uint64_t v) {
    return v >> 56 | (v >> 40 & 0xFF00) | (v >> 24 & 0xFF0000) | (v >> 8 & 0xFF000000) |
           (v << 8 & 0xFF00000000) | (v << 24 & 0xFF0000000000) | (v << 40 & 0xFF000000000000) |
           v << 56;
}

inline std::uint32_t ReversedBytes32(std::uint32_t v) {
    return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24;
}

// The stores copy an integer whose bytes in memory are already in the image's order: a loop of
// byte stores would be vectorised byte by byte, at several times the cost.
template <typename U>
void StoreBytes(U inMemoryOrder, unsigned char* b) {
    std::memcpy(b, &inMemoryOrder, sizeof inMemoryOrder);
}

inline void StoreLSB64(std::uint64_t v, unsigned char* b) {
    StoreBytes(HostIsLittleEndian() ? v : ReversedBytes64(v), b);
}

inline void StoreMSB64(std::uint64_t v, unsigned char* b) {
    StoreBytes(HostIsLittleEndian() ? ReversedBytes64(v) : v, b);
}

inline void StoreLSB32(std::uint32_t v, unsigned char* b) {
    StoreBytes(HostIsLittleEndian() ? v : ReversedBytes32(v), b);
}

inline void StoreMSB32(std::uint32_t v, unsigned char* b) {
    StoreBytes(HostIsLittleEndian() ? ReversedBytes32(v) : v, b);
}

// The binary64 pattern that a writer stores for v: the zero rule turns -0.0 into +0.0.
inline std::uint64_t DoubleImageBits(double v) {
    if (v == 0.0) {
        return 0;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline double DoubleFromBits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

constexpr std::uint32_t kSingleSignBit = std::uint32_t{1} << 31;
constexpr int kSingleToDoubleBias = 1023 - 127;  // added to a single's exponent field
constexpr int kSingleMantissaBits = 23;
constexpr int kDroppedMantissaBits = 52 - kSingleMantissaBits;  // the bits a single lacks

// The binary32 pattern that a writer stores for a v outside the normal singles' range: zeros,
// subnormal singles and those that round up out of them, overflows, infinities and NaNs.
std::uint32_t SingleImageBitsBeyondNormals(double v);

// The binary32 pattern that a writer stores for v: v rounded once to single precision (to
// nearest, ties to even, overflow to infinity), then the zero rule on the rounded value. Inline
// for a double in the normal singles' range, whose rounding is one addition on the bit pattern: the
// half unit of the last kept bit, less one unless that bit is odd (ties to even); a carry moves
// into the exponent, and out of the largest single into infinity, as rounding must.
inline std::uint32_t SingleImageBits(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
    constexpr std::uint64_t kSmallestNormal = std::uint64_t{kSingleToDoubleBias + 1} << 52;
    constexpr std::uint64_t kBeyondLargest = std::uint64_t{kSingleToDoubleBias + 255} << 52;
    if (magnitude < kSmallestNormal || magnitude >= kBeyondLargest) {
        return SingleImageBitsBeyondNormals(v);
    }
    constexpr std::uint64_t kHalfLessOne = (std::uint64_t{1} << (kDroppedMantissaBits - 1)) - 1;
    const std::uint64_t lastKept = (magnitude >> kDroppedMantissaBits) & 1;
    const std::uint64_t rounded = (magnitude + kHalfLessOne + lastKept) >> kDroppedMantissaBits;
    const std::uint32_t sign = static_cast<std::uint32_t>(bits >> 32) & kSingleSignBit;
    return sign | static_cast<std::uint32_t>(
                      rounded - (std::uint64_t{kSingleToDoubleBias} << kSingleMantissaBits));
}

// The double that the single whose binary32 pattern is bits widens to, when it is a subnormal,
// an infinity or a NaN.
double DoubleFromSingleBitsBeyondNormals(std::uint32_t bits);

// The single whose binary32 pattern is bits, widened exactly to a double. Inline for a normal
// single or a zero, where the hardware conversion is exact and raises nothing, whatever the
// rounding mode and the flush-to-zero and denormals-are-zero settings.
inline double DoubleFromSingleBits(std::uint32_t bits) {
    const std::uint32_t magnitude = bits & ~kSingleSignBit;
    const std::uint32_t exponent = magnitude >> kSingleMantissaBits;
    if (exponent == 0xFF || (exponent == 0 && magnitude != 0)) {
        return DoubleFromSingleBitsBeyondNormals(bits);
    }
    float single;
    std::memcpy(&single, &bits, sizeof single);
    return static_cast<double>(single);
}

// Each file image as an inline pair, reading an item from its image and writing an item's image
// (with the zero rule for the floating-point ones), so that a loop over many images compiles to
// straight-line code.
inline double DoubleFromLSB(const unsigned char* b) {
    return DoubleFromBits(LoadLSB64(b));
}

inline double DoubleFromMSB(const unsigned char* b) {
    return DoubleFromBits(LoadMSB64(b));
}

inline double DoubleFromSingleLSB(const unsigned char* b) {
    return DoubleFromSingleBits(LoadLSB32(b));
}

inline double DoubleFromSingleMSB(const unsigned char* b) {
    return DoubleFromSingleBits(LoadMSB32(b));
}

inline int IntFromLSB(const unsigned char* b) {
    return static_cast<int>(LoadLSB32(b));
}

inline int IntFromMSB(const unsigned char* b) {
    return static_cast<int>(LoadMSB32(b));
}

inline void DoubleToLSB(double v, unsigned char* b) {
    StoreLSB64(DoubleImageBits(v), b);
}

inline void DoubleToMSB(double v, unsigned char* b) {
    StoreMSB64(DoubleImageBits(v), b);
}

inline void DoubleToSingleLSB(double v, unsigned char* b) {
    StoreLSB32(SingleImageBits(v), b);
}

inline void DoubleToSingleMSB(double v, unsigned char* b) {
    StoreMSB32(SingleImageBits(v), b);
}

inline void IntToLSB(int v, unsigned char* b) {
    StoreLSB32(static_cast<std::uint32_t>(v), b);
}

inline void IntToMSB(int v, unsigned char* b) {
    StoreMSB32(static_cast<std::uint32_t>(v), b);
}

}  // namespace lvrutl::internal
