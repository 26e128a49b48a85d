/*
 * Checks that CompareFilesBinary calls two files equal only if both can be read and hold the same
 * bytes. The fixture gives each test a new directory, where Write creates files and PathOf only
 * names them, and removes it afterwards.
 */
#include "LVRUTLCommon/files/LVRUTLCompareFile.h"

#include "files/CompareFileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using CompareFilesBinary = lvrutltest::ScratchDirectoryTest;

struct BinaryCase {
    const char* what;
    std::string bytes1;
    std::string bytes2;
    bool same;
};

TEST_F(CompareFilesBinary, ComparesEveryByteAcrossBlockBoundaries) {
    const std::string kib(1024, 'x');
    // 3000 bytes are two blocks of 1024 and a rest of 952, so a change at index 2999 lies in the
    // partial block. The zero bytes also show that a NUL does not end the comparison.
    const std::string three = std::string(3000, '\0');
    const BinaryCase cases[] = {
        {"empty files", "", "", true},
        {"identical", "abc", "abc", true},
        {"bytes of every value", std::string("\0\xff\n\r", 4), std::string("\0\xff\n\r", 4), true},
        {"sizes differ", "abc", "abcd", false},
        {"one empty", "", "a", false},
        {"first byte", "xbc", "abc", false},
        {"exactly one block", kib, kib, true},
        {"last byte of a block", kib, kib.substr(0, 1023) + "y", false},
        {"first byte of the second block", kib + "a", kib + "b", false},
        {"in the last, partial block", three, three.substr(0, 2999) + "z", false},
        {"several blocks", three, three, true},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row overwrites the same two files; Write truncates them, so no bytes of a longer
        // earlier row remain.
        const ZURUnicodeString file1 = Write("one", c.bytes1);
        const ZURUnicodeString file2 = Write("two", c.bytes2);
        EXPECT_EQ(LVRUTLCompareFile::CompareFilesBinary(file1, file2), c.same);
        EXPECT_EQ(LVRUTLCompareFile::CompareFilesBinary(file2, file1), c.same);
    }
}

TEST_F(CompareFilesBinary, FilesThatCannotBeReadAreNeverEqual) {
    const ZURUnicodeString file = Write("file", "abc");
    const ZURUnicodeString missing = PathOf("missing");
    EXPECT_TRUE(LVRUTLCompareFile::CompareFilesBinary(file, file));
    EXPECT_FALSE(LVRUTLCompareFile::CompareFilesBinary(missing, file));
    EXPECT_FALSE(LVRUTLCompareFile::CompareFilesBinary(file, missing));
    // The same missing path twice is still not equal, so the answer cannot come from comparing
    // names.
    EXPECT_FALSE(LVRUTLCompareFile::CompareFilesBinary(missing, missing));
    // A directory opens for reading, but reading it fails: that is no equality.
    std::filesystem::create_directory(root_ / "dir");
    EXPECT_FALSE(LVRUTLCompareFile::CompareFilesBinary(PathOf("dir"), PathOf("dir")));
}

}  // namespace
