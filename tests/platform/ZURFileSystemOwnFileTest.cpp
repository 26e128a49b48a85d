// ZURFOpenOwnFile in a shared, sticky directory like /tmp, where anybody may have planted
// something under the name first.
#include "LVRUTLCommon/platform/ZURFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file also fails a comparison
// with expected text instead of stopping the test.
std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empties an existing file first. The temporary stream is destroyed at the end of the statement,
// so the text is written out and the file closed before this returns.
void WriteWholeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh sticky, world-writable directory (mode 1777) and a private one beside it for the
// targets that planted names point to; both removed afterwards.
class OwnFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string of our
        // own; afterwards it holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "OwnFileTest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        shared_ = root_ / "shared";
        ASSERT_EQ(::mkdir(shared_.c_str(), 0700), 0);
        // The umask can take bits away from mkdir's mode but not from chmod's, so the sticky,
        // world-writable mode is set in a second step.
        ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
        // Lies outside the shared directory, so removing a planted name there leaves it in place
        // for the next case.
        target_ = root_ / "target";
        WriteWholeFile(target_, "precious");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Opens the log name in the shared directory and writes text through the handle.
    std::int32_t OpenAndWrite(const std::string& text, unsigned int* handle) const {
        const std::int32_t result = ZURFOpenOwnFile(LogName(), handle);
        if (result == 0) {
            // Written only after a successful open. The handle stays open, so the flush is what
            // makes the text visible to the separate stream in ReadWholeFile.
            ZURFPuts(text.c_str(), *handle, nullptr);
            ZURFFlush(*handle);
        }
        return result;
    }
    ZURUnicodeString LogName() const { return ZURUnicodeString(log().c_str()); }
    fs::path log() const { return shared_ / "LVR_1.log"; }

    fs::path root_;
    fs::path shared_;
    fs::path target_;
};

TEST_F(OwnFileTest, CreatesANewFileThatOnlyItsOwnerMayReadOrWrite) {
    unsigned int handle = 0;
    ASSERT_EQ(OpenAndWrite("line\n", &handle), 0);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(ReadWholeFile(log()), "line\n");
    struct stat status;
    // lstat looks at the name itself; stat would follow a link and report on its target.
    ASSERT_EQ(::lstat(log().c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(OwnFileTest, EmptiesAnOwnFileLeftByAnEarlierProcess) {
    // Longer than the new text on purpose: if the open did not empty the file, the tail of this
    // line would remain after "new".
    WriteWholeFile(log(), "stale lines of an earlier process with the same id\n");
    unsigned int handle = 0;
    ASSERT_EQ(OpenAndWrite("new\n", &handle), 0);
    EXPECT_EQ(ReadWholeFile(log()), "new\n");
}

// Whatever was planted under the name stays as it was, and so does what it points to.
TEST_F(OwnFileTest, RefusesAnythingButAnOwnRegularFileWithOneName) {
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    // The lambdas run later, one per loop pass, each needing the name to be free. Opening a FIFO
    // for writing normally blocks until somebody reads, so that case also shows that the call
    // returns.
    const Case cases[] = {
        {"a symbolic link to a file", [&] { fs::create_symlink(target_, log()); }},
        {"a symbolic link to nothing",
         [&] { fs::create_symlink(root_ / "created-through-the-link", log()); }},
        {"a second name of a file", [&] { fs::create_hard_link(target_, log()); }},
        {"a directory", [&] { fs::create_directory(log()); }},
        {"a FIFO nobody reads", [&] { ASSERT_EQ(::mkfifo(log().c_str(), 0666), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        // Starts at a value other than 0, so the check below proves that the refused call reset
        // it.
        unsigned int handle = 99;
        EXPECT_EQ(OpenAndWrite("overwritten", &handle), -1);
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(ReadWholeFile(target_), "precious");
        // Opening a dangling link with plain O_CREAT would create the file it points to, so the
        // target must still be missing.
        EXPECT_FALSE(fs::exists(root_ / "created-through-the-link"));
        std::error_code ignored;
        // Frees the name for the next case. remove_all deletes a link itself and not what it
        // points to, so target_ survives.
        fs::remove_all(log(), ignored);
    }
}

TEST_F(OwnFileTest, RefusesAFileOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    WriteWholeFile(log(), "another user's lines");
    // Changing the owner needs root, hence the skip above. Root could open this file despite its
    // owner, so the refusal must come from an ownership check, not from file permissions.
    ASSERT_EQ(::chown(log().c_str(), 65534, 65534), 0);
    unsigned int handle = 99;
    EXPECT_EQ(OpenAndWrite("overwritten", &handle), -1);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(ReadWholeFile(log()), "another user's lines");
}

TEST_F(OwnFileTest, FailsInADirectoryThatDoesNotExist) {
    unsigned int handle = 99;
    EXPECT_EQ(ZURFOpenOwnFile(ZURUnicodeString((root_ / "none" / "LVR_1.log").c_str()), &handle),
              -1);
    EXPECT_EQ(handle, 0u);
    // The shared directory exists and the name is free, so the null handle pointer alone causes
    // this failure.
    EXPECT_EQ(ZURFOpenOwnFile(LogName(), nullptr), -1);
}

}  // namespace
