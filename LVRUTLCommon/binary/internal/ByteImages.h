// Byte images of 32- and 64-bit patterns in either byte order, and the bit patterns of the
// floating-point images. Built from shifts on unsigned integers, never from the host's memory
// order, so the images are the same on every host; compilers turn each load or store into one
// move, or a move and a byte swap. Not installed; pure functions.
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
