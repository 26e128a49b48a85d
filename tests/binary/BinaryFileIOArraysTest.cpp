/*
 * Checks the array readers and writers of LVRUTLBinaryFileIO against real stdio streams. The
 * round-trip tests write to a scratch file, compare its bytes as hexadecimal text, rewind and read
 * the values back. The other tests feed truncated input, counts below one and streams that refuse
 * data, and look at the returned item count and at what stayed untouched. Streams and hexadecimal
 * conversion come from the shared test support.
 */
#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include "binary/BinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using IO = LVRUTLBinaryFileIO;
using lvrtest::ContentsOf;
using lvrtest::Hex;
using lvrtest::MemoryFile;
using lvrtest::ScratchFile;

// Hex takes unsigned bytes, while ContentsOf returns them in a std::string.
std::string HexOf(const std::string& bytes) {
    return Hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The reverse of HexOf, giving the std::string that MemoryFile expects; NUL bytes survive because
// the string is built from a range.
std::string BytesOf(const std::string& hex) {
    const std::vector<unsigned char> bytes = lvrtest::Bytes(hex);
    return std::string(bytes.begin(), bytes.end());
}

using DoubleWriter = int (*)(double*, int, FILE*);
using DoubleReader = int (*)(double*, int, FILE*);

// One row of the round trip. The values read back are listed apart from those written because
// storing can change them: -0.0 loses its sign, and a single holds less range and precision than a
// double.
struct DoubleArrayCase {
    const char* what;
    DoubleWriter write;
    DoubleReader read;
    std::vector<double> values;
    const char* file;          // the bytes written
    std::vector<double> back;  // what reading them gives
};

TEST(BinaryFileIOArrays, DoublesAndSinglesRoundTripThroughAFile) {
    // The singles row shows three changes: 0.1 comes back as the nearest float, -1e-50 is too
    // small and becomes zero, and 1e300 is too large and becomes infinity.
    const DoubleArrayCase cases[] = {
        {"MSB doubles",
         IO::WriteDouble,
         IO::ReadDouble,
         {1.0, -0.0, -2.5},
         "3FF0000000000000"
         "0000000000000000"
         "C004000000000000",
         {1.0, 0.0, -2.5}},
        {"LSB doubles",
         IO::WriteDouble2,
         IO::ReadDouble2,
         {1.0, -0.0},
         "000000000000F03F"
         "0000000000000000",
         {1.0, 0.0}},
        {"MSB singles",
         IO::WriteSingle,
         IO::ReadSingle,
         {-2.5, 0.1, -1e-50, 1e300},
         "C0200000"
         "3DCCCCCD"
         "00000000"
         "7F800000",
         {-2.5, static_cast<double>(0.1f), 0.0, HUGE_VAL}},
    };
    for (const DoubleArrayCase& c : cases) {
        SCOPED_TRACE(c.what);
        lvrtest::File file = ScratchFile();
        // The writers take a pointer to non-const double, so they get a copy of the row's values.
        std::vector<double> values = c.values;
        const int count = static_cast<int>(values.size());
        EXPECT_EQ(c.write(values.data(), count, file.get()), count);
        EXPECT_EQ(HexOf(ContentsOf(file.get())), c.file);

        // ContentsOf left the position at the end; the rewind also provides the repositioning
        // stdio requires between writing and reading on one stream.
        std::rewind(file.get());
        // Prefilled with 7.0, a value in no row, so a slot the reader skipped would show up.
        std::vector<double> back(values.size(), 7.0);
        EXPECT_EQ(c.read(back.data(), count, file.get()), count);
        EXPECT_EQ(back, c.back);
        // Comparing doubles treats -0.0 and 0.0 as equal, so the sign needs a check of its own. In
        // both rows of doubles the zero is at index 1.
        EXPECT_FALSE(std::signbit(back[1]));  // the zero rule: no negative zero was stored
    }
}

TEST(BinaryFileIOArrays, IntegersInBothOrders) {
    lvrtest::File file = ScratchFile();
    int values[] = {0x01020304, -2};
    EXPECT_EQ(IO::WriteInt(values, 2, file.get()), 2);
    // Continues where WriteInt stopped, so the file holds the same two integers twice: bytes 0 to
    // 7 most significant byte first, bytes 8 to 15 least significant first.
    EXPECT_EQ(IO::WriteInt2(values, 2, file.get()), 2);
    EXPECT_EQ(HexOf(ContentsOf(file.get())), "01020304FFFFFFFE04030201FEFFFFFF");

    std::rewind(file.get());
    int back[4] = {};
    EXPECT_EQ(IO::ReadInt(back, 2, file.get()), 2);
    EXPECT_EQ(IO::ReadInt2(back + 2, 2, file.get()), 2);
    EXPECT_EQ(back[0], 0x01020304);
    EXPECT_EQ(back[1], -2);
    EXPECT_EQ(back[2], 0x01020304);
    EXPECT_EQ(back[3], -2);
}

TEST(BinaryFileIOArrays, AShortFileStopsAtTheFirstIncompleteItem) {
    // Nine bytes hold two whole integers and one byte of a third, so the count is 2.
    const MemoryFile nine(BytesOf("000000010000000200"));
    int ints[3] = {-1, -1, -1};
    EXPECT_EQ(IO::ReadInt(ints, 3, nine.get()), 2);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 2);
    EXPECT_EQ(ints[2], -1);  // the slot of the incomplete item keeps its value

    const MemoryFile twelve(
        BytesOf("3FF0000000000000"
                "40000000"));
    double doubles[2] = {5.0, 5.0};
    EXPECT_EQ(IO::ReadDouble(doubles, 2, twelve.get()), 1);
    EXPECT_EQ(doubles[0], 1.0);
    EXPECT_EQ(doubles[1], 5.0);

    // The failed read must leave the 1.0 that ReadDouble stored above.
    const MemoryFile empty("");
    EXPECT_EQ(IO::ReadSingle(doubles, 1, empty.get()), 0);
    EXPECT_EQ(doubles[0], 1.0);
}

TEST(BinaryFileIOArrays, ACountBelowOneTouchesNothing) {
    lvrtest::File file = ScratchFile();
    double value = 1.0;
    // The last count is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int literal.
    for (const int count : {0, -1, -2147483647 - 1}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(IO::WriteDouble(&value, count, file.get()), 0);
        EXPECT_EQ(IO::ReadDouble(&value, count, file.get()), 0);
        EXPECT_EQ(std::ftell(file.get()), 0);
    }
    EXPECT_EQ(ContentsOf(file.get()), "");
}

TEST(BinaryFileIOArrays, WritesThatFailAreNotCounted) {
    // A stream opened for reading refuses every write.
    lvrtest::File readOnly(std::fopen("/dev/null", "rb"));
    ASSERT_NE(readOnly, nullptr);
    double doubles[] = {1.0, 2.0};
    int ints[] = {1, 2};
    EXPECT_EQ(IO::WriteDouble(doubles, 2, readOnly.get()), 0);
    EXPECT_EQ(IO::WriteSingle(doubles, 2, readOnly.get()), 0);
    EXPECT_EQ(IO::WriteInt2(ints, 2, readOnly.get()), 0);

    // Room for one double and a half, written through unbuffered: the second item falls short.
    char room[12];
    lvrtest::File small(fmemopen(room, sizeof room, "wb"));
    ASSERT_NE(small, nullptr);
    // With a buffer, stdio could accept both items and report the shortage only at a later flush,
    // giving a count of 2. The call has to come before the first write on the stream.
    std::setvbuf(small.get(), nullptr, _IONBF, 0);
    EXPECT_EQ(IO::WriteDouble2(doubles, 2, small.get()), 1);
}

}  // namespace
