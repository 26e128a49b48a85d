#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include "binary/BinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using IO = LVRUTLBinaryFileIO;
using lvrtest::BitsOf;
using lvrtest::Bytes;
using lvrtest::FromBits;
using lvrtest::Hex;

std::string Hex32(std::uint32_t bits) {
    // Eight digits and the terminating NUL.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned int>(bits));
    return hex;
}

// Reverses the order of the bytes but keeps the two digits of each byte together: "C0200000"
// becomes "000020C0".
std::string Reversed(const std::string& hex) {
    std::string reversed;
    // The index is unsigned, so the loop stops at i < 2, before i - 2 could wrap around.
    for (std::size_t i = hex.size(); i >= 2; i -= 2) {
        reversed += hex.substr(i - 2, 2);
    }
    return reversed;
}

// Used for doubles and singles alike: the image has 16 digits in the first table and 8 in the
// second.
struct DoubleCase {
    const char* what;
    double value;
    const char* msb;  // the stored image, most significant byte first
};

TEST(BinaryFileIOImages, DoublesInBothOrdersWithTheZeroRule) {
    const DoubleCase cases[] = {
        {"one", 1.0, "3FF0000000000000"},
        {"negative", -2.5, "C004000000000000"},
        {"positive zero", 0.0, "0000000000000000"},
        {"negative zero", -0.0, "0000000000000000"},
        {"infinity", -HUGE_VAL, "FFF0000000000000"},
        {"NaN bit for bit", FromBits(0x7FF4000000000123), "7FF4000000000123"},
        {"smallest subnormal", FromBits(1), "0000000000000001"},
        {"largest", DBL_MAX, "7FEFFFFFFFFFFFFF"},
        {"all bytes distinct", FromBits(0x0102030405060708), "0102030405060708"},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char image[8];
        IO::NativeToIEEEMSB(c.value, image);
        EXPECT_EQ(Hex(image, 8), c.msb);
        // The comparison with 0.0 is true for -0.0 as well, so both zeros are expected back as
        // positive zero; other values must return with identical bits.
        EXPECT_EQ(BitsOf(IO::MSBToNative(image)), BitsOf(c.value == 0.0 ? 0.0 : c.value));
        IO::NativeToIEEELSB(c.value, image);
        EXPECT_EQ(Hex(image, 8), Reversed(c.msb));
        EXPECT_EQ(BitsOf(IO::LSBToNative(image)), BitsOf(c.value == 0.0 ? 0.0 : c.value));
    }
}

// The zero rule belongs to the writers. An image that already holds a negative zero is read with
// its sign, whichever byte order it uses.
TEST(BinaryFileIOImages, ReadersKeepANegativeZero) {
    std::vector<unsigned char> msb = Bytes("8000000000000000");
    EXPECT_TRUE(std::signbit(IO::MSBToNative(msb.data())));
    std::vector<unsigned char> lsb = Bytes("0000000000000080");
    EXPECT_TRUE(std::signbit(IO::LSBToNative(lsb.data())));
    std::vector<unsigned char> single = Bytes("80000000");
    EXPECT_TRUE(std::signbit(IO::SingleMSBToNative(single.data())));
}

TEST(BinaryFileIOImages, SinglesRoundOnceToNearestEvenThenApplyTheZeroRule) {
    const double tiny = std::ldexp(1.0, -149);  // the smallest subnormal single
    // Neighbouring singles just above 1 are 2^-23 apart, so 1 + 2^-24 is a tie and goes down to
    // the even 3F800000, while 1 + 3 * 2^-24 lies between 3F800001 and 3F800002 and goes up to the
    // even one. The overflow tie is halfway between FLT_MAX and 2^128 and becomes infinity. For
    // the NaN, the top 23 fraction bits hold 1, and setting the quiet bit 400000 gives FFC00001.
    const DoubleCase cases[] = {
        {"exact", -2.5, "C0200000"},
        {"one", 1.0, "3F800000"},
        {"negative zero", -0.0, "00000000"},
        {"too small, positive", 1e-50, "00000000"},
        {"too small, negative", -1e-50, "00000000"},
        {"half the smallest subnormal: tie to even zero", -tiny / 2, "00000000"},
        {"just above half the smallest subnormal", tiny / 2 * (1 + DBL_EPSILON), "00000001"},
        {"smallest subnormal", tiny, "00000001"},
        {"subnormal rounding up into the normals", std::ldexp(1.0 - std::ldexp(1.0, -25), -126),
         "00800000"},
        {"tie rounds down to even", 1.0 + std::ldexp(1.0, -24), "3F800000"},
        {"tie rounds up to even", 1.0 + 3 * std::ldexp(1.0, -24), "3F800002"},
        {"just above a tie", 1.0 + std::ldexp(1.0, -24) + std::ldexp(1.0, -50), "3F800001"},
        {"largest", FLT_MAX, "7F7FFFFF"},
        {"below the overflow tie", FromBits(0x47EFFFFFEFFFFFFF), "7F7FFFFF"},
        {"the overflow tie", FromBits(0x47EFFFFFF0000000), "7F800000"},
        {"beyond the range", -1e300, "FF800000"},
        {"infinity", HUGE_VAL, "7F800000"},
        {"NaN made quiet, upper payload kept", FromBits(0xFFF0000020000001), "FFC00001"},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char image[4];
        IO::NativeToSingleMSB(c.value, image);
        EXPECT_EQ(Hex(image, 4), c.msb);
        IO::NativeToSingleLSB(c.value, image);
        EXPECT_EQ(Hex(image, 4), Reversed(c.msb));
    }
}

struct SingleCase {
    const char* msb;
    double widened;
};

TEST(BinaryFileIOImages, SinglesWidenExactly) {
    // Subnormal singles are multiples of 2^-149: 00400000 is 2^22 * 2^-149 = 2^-127. As doubles
    // these are normal numbers, so the widening has to renormalize them.
    const SingleCase cases[] = {
        {"C0200000", -2.5},
        {"3DCCCCCD", static_cast<double>(0.1f)},
        {"00000001", std::ldexp(1.0, -149)},
        {"00400000", std::ldexp(1.0, -127)},
        {"807FFFFF", -std::ldexp(double{0x7FFFFF}, -149)},
        {"7F7FFFFF", FLT_MAX},
        {"FF800000", -HUGE_VAL},
    };
    for (const SingleCase& c : cases) {
        SCOPED_TRACE(c.msb);
        std::vector<unsigned char> image = Bytes(c.msb);
        // Exact equality is right here, since a double can represent each finite single without
        // rounding.
        EXPECT_EQ(IO::SingleMSBToNative(image.data()), c.widened);
        image = Bytes(Reversed(c.msb));
        EXPECT_EQ(IO::SingleLSBToNative(image.data()), c.widened);
    }
}

// The converters work on bit patterns; in the default floating-point environment they must give
// what the hardware conversions give, over every kind of value.
TEST(BinaryFileIOImages, SinglesAgreeWithTheHardwareConversions) {
    // The constant seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 random(20240613);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        if (i % 2 == 0) {
            // Mostly exponents around the single range, where the rounding happens.
            const std::uint64_t exponent = 1023 - 160 + random() % 300;
            // The mask clears the eleven exponent bits and keeps the random sign and fraction.
            bits = (bits & 0x800FFFFFFFFFFFFF) | exponent << 52;
        }
        const double value = FromBits(bits);
        const float rounded = static_cast<float>(value);
        std::uint32_t expected;
        std::memcpy(&expected, &rounded, sizeof expected);
        // The cast keeps the sign of a zero but the converter stores positive zero. The test
        // matches -0.0f too, so both expect 00000000.
        if (rounded == 0.0f) {
            expected = 0;
        }
        unsigned char image[4];
        IO::NativeToSingleMSB(value, image);
        ASSERT_EQ(Hex(image, 4), Hex32(expected)) << std::hexfloat << value;

        // The other direction starts from a random 32-bit pattern, which can also be a NaN, an
        // infinity or a subnormal.
        const auto single = static_cast<std::uint32_t>(random());
        // Going through the hexadecimal text puts the most significant byte first, whatever the
        // byte order of the host.
        const std::vector<unsigned char> msb = Bytes(Hex32(single));
        std::memcpy(image, msb.data(), sizeof image);
        float original;
        std::memcpy(&original, &single, sizeof original);
        // Compared as bits because a NaN would fail an ordinary comparison even when converted
        // correctly.
        ASSERT_EQ(BitsOf(IO::SingleMSBToNative(image)), BitsOf(static_cast<double>(original)))
            << std::hex << single;
    }
}

TEST(BinaryFileIOImages, Integers) {
    std::vector<unsigned char> image = Bytes("FEFFFFFF");
    EXPECT_EQ(IO::LSBIntToNative(image.data()), -2);
    unsigned char four[4];
    IO::NativeToLSBInt(0x01020304, four);
    EXPECT_EQ(Hex(four, 4), "04030201");
    // The smallest int, 80000000 in hexadecimal, has no positive counterpart, so a conversion that
    // negated its input would overflow here.
    IO::NativeToLSBInt(std::numeric_limits<int>::min(), four);
    EXPECT_EQ(Hex(four, 4), "00000080");

    // Byte 4 counts at its full value; the high bit of byte 3 does not spread upwards.
    image = Bytes("0102038405060708");
    EXPECT_EQ(IO::LSBInt64ToNative(image.data()), 0x0807060584030201LL);
    unsigned char eight[8];
    IO::NativeToLSBInt64(-2, eight);
    EXPECT_EQ(Hex(eight, 8), "FEFFFFFFFFFFFFFF");
    IO::NativeToLSBInt64(0x0102030405060708LL, eight);
    EXPECT_EQ(Hex(eight, 8), "0807060504030201");
}

}  // namespace
