#include "LVRUTLCommon/binary/LVRUTLFileOutputStream.h"

#include "binary/BinaryTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using lvrtest::ContentsOf;

// The stream creates its file in the current directory: each test runs in a scratch directory
// of its own and gives the previous current directory back, so tests stay independent of each
// other and of their order.
class FileOutputStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered before the directory changes, for TearDown to restore.
        previous_ = fs::current_path();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests running at the same time out of each other's
        // directory.
        scratch_ = fs::temp_directory_path() /
                   ("lvrutl-file-stream-" + std::to_string(::getpid()) + "-" + test->name());
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        fs::current_path(scratch_);
    }

    void TearDown() override {
        // Leaves the scratch directory before deleting it, so that the process is not left in a
        // directory that no longer exists.
        fs::current_path(previous_);
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed cleanup does not fail the
        // test.
        fs::remove_all(scratch_, ignored);
    }

    // An item size of 1 makes the count equal to the number of bytes.
    static void Write(LVRUTLFileOutputStream& stream, const std::string& bytes) {
        stream.fwrite(bytes.data(), 1, static_cast<unsigned int>(bytes.size()));
    }

private:
    fs::path previous_;
    fs::path scratch_;
};

// The slash and the colon both become underscores, so no directory "out" is involved. The inner
// block destroys the stream, which closes the file before it is read.
TEST_F(FileOutputStreamTest, TheNameIsMadeSafeAndNamesAFileHere) {
    {
        LVRUTLFileOutputStream stream("out/a:b.txt", false);
        ASSERT_TRUE(stream.isOpen());
        Write(stream, "x");
    }
    EXPECT_EQ(ContentsOf("out_a_b.txt"), "x");
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(FileOutputStreamTest, WritesLinesSeeksAndCloses) {
    LVRUTLFileOutputStream stream("lines.bin", false);
    ASSERT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.fwrite("12345678", 4, 2), 2);  // whole items, not bytes
    EXPECT_EQ(stream.putline("x"), '\n');
    EXPECT_EQ(stream.endl(), '\n');
    // Eight bytes, then "x" with CR LF, then CR LF alone: 8 + 3 + 2 = 13.
    EXPECT_EQ(stream.getStreamPos(), 13);
    EXPECT_EQ(stream.fseek(2, SEEK_SET), 0);
    Write(stream, "XY");
    // The two bytes overwrite offsets 2 and 3, and the position follows the seek instead of
    // returning to the end.
    EXPECT_EQ(stream.getStreamPos(), 4);
    // The file is read below through a second handle, which sees buffered bytes only after this
    // flush.
    EXPECT_EQ(stream.fflush(), 0);
    EXPECT_EQ(ContentsOf("lines.bin"), "12XY5678x\r\n\r\n");
    EXPECT_EQ(stream.fclose(), 0);
    EXPECT_FALSE(stream.isOpen());
    // Closing again is allowed and still returns 0.
    EXPECT_EQ(stream.fclose(), 0);
}

TEST_F(FileOutputStreamTest, AppendsOrTruncates) {
    {
        LVRUTLFileOutputStream first("data.txt", false);
        Write(first, "ab");
    }
    {
        LVRUTLFileOutputStream appending("data.txt", true);
        Write(appending, "c");
    }
    EXPECT_EQ(ContentsOf("data.txt"), "abc");
    {
        // Opening without append discards the "abc" already there.
        LVRUTLFileOutputStream truncating("data.txt", false);
        Write(truncating, "d");
    }
    EXPECT_EQ(ContentsOf("data.txt"), "d");
}

TEST_F(FileOutputStreamTest, AFileThatCannotBeOpenedLeavesTheStreamClosed) {
    LVRUTLFileOutputStream unnamed("", false);
    EXPECT_FALSE(unnamed.isOpen());
    EXPECT_EQ(unnamed.fclose(), 0);
}

// Writes through either object go to the same handle and keep their order. Destroying one copy
// leaves it open for the others, but an explicit fclose closes it for them too.
TEST_F(FileOutputStreamTest, CopiesShareOneHandleClosedOnce) {
    LVRUTLFileOutputStream original("shared.txt", false);
    {
        LVRUTLFileOutputStream copy(original);
        Write(copy, "a");
        Write(original, "b");
    }
    // The copy is gone; the handle is still the original's.
    ASSERT_TRUE(original.isOpen());
    Write(original, "c");

    LVRUTLFileOutputStream copy(original);
    EXPECT_EQ(copy.fclose(), 0);
    EXPECT_FALSE(copy.isOpen());
    EXPECT_FALSE(original.isOpen());  // closed for every copy
    EXPECT_EQ(original.fclose(), 0);
    EXPECT_EQ(ContentsOf("shared.txt"), "abc");
}

// A stream without a file, whether its open failed or a copy closed the handle they shared,
// fails every operation with its error result and leaves the file as it was.
TEST_F(FileOutputStreamTest, EveryOperationWithoutAFileFails) {
    LVRUTLFileOutputStream original("closed.txt", false);
    Write(original, "kept");
    LVRUTLFileOutputStream copy(original);
    ASSERT_EQ(copy.fclose(), 0);
    LVRUTLFileOutputStream unopened("", false);
    for (LVRUTLFileOutputStream* stream : {&original, &unopened}) {
        SCOPED_TRACE(stream == &original ? "closed by a copy" : "never opened");
        ASSERT_FALSE(stream->isOpen());
        EXPECT_EQ(stream->fwrite("more", 1, 4), 0);
        EXPECT_EQ(stream->putline("line"), EOF);
        EXPECT_EQ(stream->endl(), EOF);
        EXPECT_EQ(stream->fflush(), EOF);
        EXPECT_EQ(stream->fseek(0, SEEK_SET), -1);
        EXPECT_EQ(stream->getStreamPos(), -1);
        EXPECT_EQ(stream->fclose(), 0);
    }
    EXPECT_EQ(ContentsOf("closed.txt"), "kept");
}

TEST_F(FileOutputStreamTest, TheLastCopyClosesTheHandle) {
    {
        auto original = std::make_unique<LVRUTLFileOutputStream>("last.txt", false);
        LVRUTLFileOutputStream copy(*original);
        // Destroys the object that opened the file while the copy still holds the handle.
        original.reset();
        ASSERT_TRUE(copy.isOpen());
        Write(copy, "kept");
        // Four bytes do not fill the buffer, so an empty file shows that destroying the original
        // neither closed nor flushed the handle.
        EXPECT_EQ(ContentsOf("last.txt"), "");  // still in the stream's buffer
    }
    EXPECT_EQ(ContentsOf("last.txt"), "kept");
}

TEST_F(FileOutputStreamTest, AssignmentReleasesTheHandleHeldBefore) {
    LVRUTLFileOutputStream first("first.txt", false);
    LVRUTLFileOutputStream second("second.txt", false);
    Write(first, "one");
    first = second;  // first.txt loses its only owner: closed, so its bytes are on disk
    EXPECT_EQ(ContentsOf("first.txt"), "one");
    // After the assignment both objects hold the handle of second.txt, so this write lands there
    // and closing second also closes first.
    Write(first, "two");
    EXPECT_EQ(second.fclose(), 0);
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(ContentsOf("second.txt"), "two");

    LVRUTLFileOutputStream self("self.txt", false);
    LVRUTLFileOutputStream& alias = self;
    // Assigning a stream to itself must not release the handle it is about to keep.
    self = alias;
    EXPECT_TRUE(self.isOpen());
}

// Standard output belongs to the whole process (the logger writes there too): the stream
// flushes it instead of closing it.
TEST_F(FileOutputStreamTest, StandardOutputIsFlushedNotClosed) {
    {
        LVRUTLFileOutputStream out(nullptr, false);
        EXPECT_TRUE(out.isOpen());
        EXPECT_EQ(out.fflush(), 0);
        EXPECT_EQ(out.fclose(), 0);
        EXPECT_FALSE(out.isOpen());
        // Left open on purpose, so that the end of the block exercises the destructor as well as
        // the explicit fclose above.
        LVRUTLFileOutputStream destroyedOpen(nullptr, true);
        EXPECT_TRUE(destroyedOpen.isOpen());
    }
    // F_GETFD fails with -1 on a closed descriptor, so this shows that descriptor 1 is still open.
    // The flush and the error flag then check the stdio stream on top of it.
    EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1);
    EXPECT_EQ(std::fflush(stdout), 0);
    EXPECT_FALSE(std::ferror(stdout));
}

}  // namespace
