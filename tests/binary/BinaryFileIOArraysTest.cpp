#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include "LVRUTLCommon/binary/internal/BinaryFileIOChunk.h"

#include "binary/BinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using IO = LVRUTLBinaryFileIO;
using lvrtest::BitsOf;
using lvrtest::ContentsOf;
using lvrtest::FromBits;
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

// The ten array functions as five pairs over one file image, with the in-memory converters that
// say what each item's image is and what an image reads back as.
struct ImagePair {
    const char* what;
    std::size_t size;
    DoubleWriter writeDoubles;
    DoubleReader readDoubles;
    int (*writeInts)(int*, int, FILE*);
    int (*readInts)(int*, int, FILE*);
    void (*imageOf)(double value, int integer, unsigned char* image);
    std::uint64_t (*bitsRead)(const unsigned char* image);  // of the double or the integer
};

std::uint64_t BitsOf(int v) {
    return static_cast<std::uint32_t>(v);
}

// Integer images straight from their definition: MSB most significant byte first.
void IntImage(int v, unsigned char* image, bool msb) {
    const auto bits = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) {
        const int shift = msb ? 24 - 8 * k : 8 * k;
        image[k] = static_cast<unsigned char>(bits >> shift);
    }
}

const ImagePair kPairs[] = {
    {"MSB doubles", 8, IO::WriteDouble, IO::ReadDouble, nullptr, nullptr,
     [](double v, int, unsigned char* b) { IO::NativeToIEEEMSB(v, b); },
     [](const unsigned char* b) { return BitsOf(IO::MSBToNative(const_cast<unsigned char*>(b))); }},
    {"LSB doubles", 8, IO::WriteDouble2, IO::ReadDouble2, nullptr, nullptr,
     [](double v, int, unsigned char* b) { IO::NativeToIEEELSB(v, b); },
     [](const unsigned char* b) { return BitsOf(IO::LSBToNative(const_cast<unsigned char*>(b))); }},
    {"MSB singles", 4, IO::WriteSingle, IO::ReadSingle, nullptr, nullptr,
     [](double v, int, unsigned char* b) { IO::NativeToSingleMSB(v, b); },
     [](const unsigned char* b) {
         return BitsOf(IO::SingleMSBToNative(const_cast<unsigned char*>(b)));
     }},
    {"MSB integers", 4, nullptr, nullptr, IO::WriteInt, IO::ReadInt,
     [](double, int v, unsigned char* b) { IntImage(v, b, true); },
     [](const unsigned char* b) {
         return BitsOf(static_cast<int>(std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                                        std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]}));
     }},
    {"LSB integers", 4, nullptr, nullptr, IO::WriteInt2, IO::ReadInt2,
     [](double, int v, unsigned char* b) { IntImage(v, b, false); },
     [](const unsigned char* b) {
         return BitsOf(IO::LSBIntToNative(const_cast<unsigned char*>(b)));
     }},
};

// Values of every kind, the hard ones among random ones: signed zeros, NaNs with payloads (a
// signalling one too), infinities, subnormals, doubles that round to singles (ties, overflow,
// underflow to zero).
std::vector<double> Doubles(std::size_t count) {
    const double hard[] = {-0.0,
                           0.0,
                           FromBits(0x7FF0000000000001),  // signalling NaN
                           FromBits(0xFFF8000000000123),
                           HUGE_VAL,
                           -HUGE_VAL,
                           FromBits(0x0000000000000001),
                           std::ldexp(1.0, -149),
                           1.0 + std::ldexp(1.0, -24),
                           FromBits(0x47EFFFFFF0000000),
                           -1e-50,
                           3.4e38};
    std::mt19937_64 random(7);
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = i % 5 == 0 ? hard[(i / 5) % std::size(hard)] : FromBits(random());
    }
    return values;
}

std::vector<int> Ints(std::size_t count) {
    std::mt19937 random(11);
    std::vector<int> values(count);
    for (int& v : values) {
        v = static_cast<int>(random());
    }
    return values;
}

std::size_t ChunkItems(const ImagePair& pair) {
    return lvrutl::internal::kArrayChunkBytes / pair.size;
}

int WriteArray(const ImagePair& pair, std::vector<double>& doubles, std::vector<int>& ints,
               int count, FILE* f) {
    return pair.writeDoubles != nullptr ? pair.writeDoubles(doubles.data(), count, f)
                                        : pair.writeInts(ints.data(), count, f);
}

// Reads count items into slots that hold a mark; answers the count and the bits of every slot.
int ReadArray(const ImagePair& pair, int count, FILE* f, std::vector<std::uint64_t>& slots) {
    std::vector<double> doubles(static_cast<std::size_t>(count), -7.5);
    std::vector<int> ints(static_cast<std::size_t>(count), -7);
    const int read = pair.readDoubles != nullptr ? pair.readDoubles(doubles.data(), count, f)
                                                 : pair.readInts(ints.data(), count, f);
    slots.clear();
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        slots.push_back(pair.readDoubles != nullptr ? BitsOf(doubles[i]) : BitsOf(ints[i]));
    }
    return read;
}

std::uint64_t Mark(const ImagePair& pair) {
    return pair.readDoubles != nullptr ? BitsOf(-7.5) : BitsOf(-7);
}

// Counts on both sides of the chunks: each item's image and what it reads back as are those of
// the in-memory converters, bit for bit, and a read of one item more than the file holds stops
// at its end and leaves the last slot alone.
TEST(BinaryFileIOArrays, ItemsOnBothSidesOfTheChunkEdges) {
    for (const ImagePair& pair : kPairs) {
        const std::size_t chunk = ChunkItems(pair);
        for (const std::size_t count : {chunk - 1, chunk, chunk + 1, 2 * chunk + 1}) {
            SCOPED_TRACE(pair.what);
            SCOPED_TRACE(count);
            std::vector<double> doubles = Doubles(count);
            std::vector<int> ints = Ints(count);
            std::string expected(count * pair.size, '\0');
            for (std::size_t i = 0; i < count; ++i) {
                pair.imageOf(doubles[i], ints[i],
                             reinterpret_cast<unsigned char*>(&expected[i * pair.size]));
            }
            lvrtest::File file = ScratchFile();
            const int items = static_cast<int>(count);
            EXPECT_EQ(WriteArray(pair, doubles, ints, items, file.get()), items);
            ASSERT_EQ(ContentsOf(file.get()), expected);

            std::rewind(file.get());
            std::vector<std::uint64_t> slots;
            EXPECT_EQ(ReadArray(pair, items + 1, file.get(), slots), items);
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(
                    slots[i],
                    pair.bitsRead(reinterpret_cast<const unsigned char*>(&expected[i * pair.size])))
                    << "item " << i;
            }
            EXPECT_EQ(slots[count], Mark(pair));
            EXPECT_TRUE(std::feof(file.get()));
        }
    }
}

// A file that ends inside an item, just past a chunk: the whole items are read, the partial one
// is consumed and its slot, like the one after it, keeps its value.
TEST(BinaryFileIOArrays, AFileEndingInsideAnItemAtAChunkEdge) {
    for (const ImagePair& pair : kPairs) {
        const std::size_t chunk = ChunkItems(pair);
        for (const std::size_t whole : {chunk - 1, chunk, chunk + 1}) {
            SCOPED_TRACE(pair.what);
            SCOPED_TRACE(whole);
            const std::string bytes(whole * pair.size + pair.size - 1, '\x41');
            const MemoryFile file(bytes);
            std::vector<std::uint64_t> slots;
            EXPECT_EQ(ReadArray(pair, static_cast<int>(whole) + 2, file.get(), slots),
                      static_cast<int>(whole));
            EXPECT_EQ(slots[whole - 1],
                      pair.bitsRead(reinterpret_cast<const unsigned char*>(bytes.data())));
            EXPECT_EQ(slots[whole], Mark(pair));
            EXPECT_EQ(slots[whole + 1], Mark(pair));
            EXPECT_EQ(std::ftell(file.get()), static_cast<long>(bytes.size()));
        }
    }
}

// The items one by one, each its own fwrite: what a stream refusing writes makes of them.
int WriteOneByOne(const ImagePair& pair, int count, FILE* f) {
    std::vector<double> doubles = Doubles(static_cast<std::size_t>(count));
    std::vector<int> ints = Ints(static_cast<std::size_t>(count));
    int done = 0;
    for (; done < count; ++done) {
        unsigned char image[8];
        const auto i = static_cast<std::size_t>(done);
        pair.imageOf(doubles[i], ints[i], image);
        if (std::fwrite(image, pair.size, 1, f) != 1) {
            break;
        }
    }
    return done;
}

struct FullDiskSetup {
    const char* what;
    void (*prepare)(FILE* f);
};

// /dev/full takes what fits in the stream's buffer and refuses every flush: the count and the
// position after it are those of the items one by one, whatever the stream held before.
TEST(BinaryFileIOArrays, AFullDiskStopsWhereSingleItemsStop) {
    const FullDiskSetup setups[] = {
        {"a new stream", [](FILE*) {}},
        {"three bytes waiting", [](FILE* f) { std::fputs("abc", f); }},
        {"unbuffered", [](FILE* f) { std::setvbuf(f, nullptr, _IONBF, 0); }},
        {"a 1000-byte buffer", [](FILE* f) { std::setvbuf(f, nullptr, _IOFBF, 1000); }},
    };
    for (const ImagePair& pair : kPairs) {
        const std::size_t chunk = ChunkItems(pair);
        for (const FullDiskSetup& setup : setups) {
            for (const std::size_t count : {std::size_t{1}, chunk - 1, chunk + 1, 3 * chunk}) {
                SCOPED_TRACE(pair.what);
                SCOPED_TRACE(setup.what);
                SCOPED_TRACE(count);
                lvrtest::File reference(std::fopen("/dev/full", "wb"));
                lvrtest::File full(std::fopen("/dev/full", "wb"));
                if (reference == nullptr || full == nullptr) {
                    GTEST_SKIP() << "no /dev/full";
                }
                setup.prepare(reference.get());
                setup.prepare(full.get());
                std::vector<double> doubles = Doubles(count);
                std::vector<int> ints = Ints(count);
                const int items = static_cast<int>(count);
                EXPECT_EQ(WriteArray(pair, doubles, ints, items, full.get()),
                          WriteOneByOne(pair, items, reference.get()));
                EXPECT_EQ(std::ftell(full.get()), std::ftell(reference.get()));
                EXPECT_EQ(std::ferror(full.get()) != 0, std::ferror(reference.get()) != 0);
            }
        }
    }
}

// A device that fills up past a flush that succeeded: the count is the items whose images
// reached it, and the error shows at once.
TEST(BinaryFileIOArrays, ADeviceFillingUpHalfWayCountsWhatReachedIt) {
    std::vector<char> room(9000, 'x');
    lvrtest::File small(fmemopen(room.data(), room.size(), "wb"));
    ASSERT_NE(small, nullptr);
    std::setvbuf(small.get(), nullptr, _IOFBF, 4096);
    std::vector<double> doubles = Doubles(4096);
    EXPECT_EQ(IO::WriteDouble2(doubles.data(), 4096, small.get()), 1125);
    EXPECT_NE(std::ferror(small.get()), 0);
    // The room holds every counted image but the last byte of the last, where fmemopen puts its
    // own NUL.
    for (std::size_t i = 0; i + 1 < room.size() / 8; ++i) {
        unsigned char image[8];
        IO::NativeToIEEELSB(doubles[i], image);
        ASSERT_EQ(std::memcmp(&room[i * 8], image, 8), 0) << "item " << i;
    }
}

}  // namespace
