#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include "binary/BinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using IO = LVRUTLBinaryFileIO;
using lvrtest::ContentsOf;
using lvrtest::MemoryFile;

TEST(BinaryFileIOStrings, WritesAddsTheNul) {
    lvrtest::File file = lvrtest::ScratchFile();
    EXPECT_EQ(IO::Writes("", file.get()), 0);
    EXPECT_EQ(IO::Writes("ab", file.get()), 0);
    EXPECT_EQ(ContentsOf(file.get()), std::string("\0ab\0", 4));

    lvrtest::File readOnly(std::fopen("/dev/null", "rb"));
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(IO::Writes("ab", readOnly.get()), -1);
    EXPECT_EQ(IO::Writes("", readOnly.get()), -1);
}

// The reads share one stream, so each starts just after the previous NUL: "AB", then the empty
// string, then "CD", which the file ends without terminating.
TEST(BinaryFileIOStrings, ReadsOneStringAtATime) {
    const MemoryFile file(std::string("AB\0\0CD", 6));
    char buf[8];
    EXPECT_EQ(IO::Reads(buf, file.get()), 0);
    EXPECT_STREQ(buf, "AB");
    EXPECT_EQ(IO::Reads(buf, file.get()), 0);
    EXPECT_STREQ(buf, "");
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(IO::Reads(buf, file.get()), -1);
    EXPECT_EQ(std::string(buf, 3), "CDx");  // what was read stays, without a terminator
}

// One ReadMax call: its input and limit, then the expected return value, buffer and stream
// position.
struct ReadMaxCase {
    std::string file;
    int max;
    int result;
    std::string buf;  // the first max + 1 bytes of the buffer afterwards
    long consumed;
};

TEST(BinaryFileIOStrings, ReadMaxCutsLongStrings) {
    const ReadMaxCase cases[] = {
        {std::string("ABCDEF\0", 7), 3, 4, std::string("ABC\0", 4), 4},
        {std::string("AB\0Z", 4), 3, 3, std::string("AB\0\0", 4), 3},
        {std::string("ABC\0Z", 5), 3, 4, std::string("ABC\0", 4), 4},
        {std::string("ABCD", 4), 3, 4, std::string("ABC\0", 4), 4},
        {std::string("\0", 1), 0, 1, std::string("\0", 1), 1},
        {std::string("A\0", 2), 0, 1, std::string("\0", 1), 1},
        {std::string("A\0", 2), 1, 2, std::string("A\0", 2), 2},
        {std::string("AB\0", 3), 1, 2, std::string("A\0", 2), 2},
        {std::string("AB", 2), 3, -1, std::string("ABxx", 4), 2},
        {std::string(), 3, -1, std::string("xxxx", 4), 0},
    };
    for (const ReadMaxCase& c : cases) {
        SCOPED_TRACE(c.file.c_str());
        SCOPED_TRACE(c.max);
        const MemoryFile file(c.file);
        std::string buf(static_cast<std::size_t>(c.max) + 1, 'x');
        EXPECT_EQ(IO::ReadMax(&buf[0], file.get(), c.max), c.result);
        EXPECT_EQ(buf, c.buf);
        if (!c.file.empty()) {
            EXPECT_EQ(std::ftell(file.get()), c.consumed);
        }
    }
}

// A negative bound leaves no room even for the terminator: nothing is read and nothing stored.
TEST(BinaryFileIOStrings, ReadMaxNegativeReadsAndStoresNothing) {
    for (const int max : {-1, -2, -2147483647 - 1}) {
        SCOPED_TRACE(max);
        const MemoryFile file(std::string("AB\0", 3));
        const auto buf = std::make_unique<char[]>(1);
        buf[0] = 'x';
        EXPECT_EQ(IO::ReadMax(buf.get(), file.get(), max), -1);
        EXPECT_EQ(buf[0], 'x');
        EXPECT_EQ(std::ftell(file.get()), 0);
    }
}

TEST(BinaryFileIOStrings, StringReadAppends) {
    const MemoryFile file(std::string("AB\0C", 4));
    ZURUnicodeString s("x");
    EXPECT_STREQ(IO::StringRead(s, file.get()), "xAB");
    // The remaining "C" has no NUL after it, so the call reports failure with a null pointer.
    EXPECT_EQ(IO::StringRead(s, file.get()), nullptr);
    EXPECT_EQ(s, "xABC");  // the characters before the end of the file stay appended

    ZURUnicodeString t("ab");
    char src[] = "cd";
    EXPECT_STREQ(IO::ReadNullTerminatedString(t, src), "abcd");
    EXPECT_STREQ(src, "cd");
}

}  // namespace
