// Byte images of 32- and 64-bit patterns in either byte order, and the bit patterns of the
// floating-point images. Built from shifts on unsigned integers, never from the host's memory
// order, so the images are the same on every host; compilers turn each load or store into one
// move, or a move and a byte swap. Not installed; pure functions.
#pragma once

#include <cstdint>
#include <cstring>

namespace lvrutl::internal {

inline std::uint64_t LoadLSB64(const unsigned char* b) {
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k) {
        v = (v << 8) | b[k];
    }
    return v;
}

inline std::uint64_t LoadMSB64(const unsigned char* b) {
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) {
        v = (v << 8) | b[k];
    }
    return v;
}

inline std::uint32_t LoadLSB32(const unsigned char* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline std::uint32_t LoadMSB32(const unsigned char* b) {
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | static_cast<std::uint32_t>(b[3]);
}

inline void StoreLSB64(std::uint64_t v, unsigned char* b) {
    for (int k = 0; k < 8; ++k) {
        b[k] = static_cast<unsigned char>(v >> (8 * k));
    }
}

inline void StoreMSB64(std::uint64_t v, unsigned char* b) {
    for (int k = 0; k < 8; ++k) {
        b[k] = static_cast<unsigned char>(v >> (56 - 8 * k));
    }
}

inline void StoreLSB32(std::uint32_t v, unsigned char* b) {
    for (int k = 0; k < 4; ++k) {
        b[k] = static_cast<unsigned char>(v >> (8 * k));
    }
}

inline void StoreMSB32(std::uint32_t v, unsigned char* b) {
    for (int k = 0; k < 4; ++k) {
        b[k] = static_cast<unsigned char>(v >> (24 - 8 * k));
    }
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

// The binary32 pattern that a writer stores for v: v rounded once to single precision (to
// nearest, ties to even, overflow to infinity), then the zero rule on the rounded value.
std::uint32_t SingleImageBits(double v);

// The single whose binary32 pattern is bits, widened exactly to a double.
double DoubleFromSingleBits(std::uint32_t bits);

}  // namespace lvrutl::internal
