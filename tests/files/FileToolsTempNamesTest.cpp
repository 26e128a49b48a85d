/*
 * Checks the names and directories that LVRUTLFileTools makes under TMPDIR, each a caller's prefix
 * followed by a tag of letters. The fixture points TMPDIR at a scratch directory, so a file or
 * directory created by mistake there can be seen. TagOf cuts the tag off a path, and DecodeTag
 * turns slices of it back into numbers, which are compared with the clock, process id and thread
 * id that the test reads itself. The later cases cover refused prefixes, directory permissions and
 * a TMPDIR that is absent or takes no new entries.
 */
#include "LVRUTLCommon/files/LVRUTLFileTools.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using lvrutltest::ScopedEnv;

// 16 letters of ticks, 8 of process id, 8 of thread id and 4 of counter; the substr offsets 0, 16,
// 24 and 32 in the tests follow this layout.
constexpr std::size_t kTagLength = 36;

// The value of a run of tag letters: bytes least significant first, each two letters A to P,
// high nibble first.
std::uint64_t DecodeTag(const std::string& letters) {
    std::uint64_t value = 0;
    // Goes from the last pair to the first, so the most significant byte is shifted in first.
    // Stopping below 2 keeps the unsigned i - 2 from wrapping.
    for (std::size_t i = letters.size(); i >= 2; i -= 2) {
        const auto high = static_cast<std::uint64_t>(letters[i - 2] - 'A');
        const auto low = static_cast<std::uint64_t>(letters[i - 1] - 'A');
        value = (value << 8) | (high << 4) | low;
    }
    return value;
}

// Nanoseconds of the steady clock; the tag must carry the same clock and unit for the before and
// after bounds to hold.
std::uint64_t Ticks() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Every test makes its names in a fresh temporary directory of its own, removed afterwards.
class FileToolsTempNames : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "FileToolsTempNames-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so pattern is the directory's path
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        tmpdir_.emplace("TMPDIR", root_.c_str());
    }
    void TearDown() override {
        // The override ends before the directory it names is removed.
        tmpdir_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The tag of path, after checking that path is root_/prefix followed by 36 letters A to P.
    std::string TagOf(const ZURUnicodeString& path, const std::string& prefix) const {
        const std::string text = path.ConvertToChar();
        const std::string start = root_ + "/" + prefix;
        EXPECT_EQ(text.compare(0, start.size(), start), 0) << text;
        // A refused name is an empty path, shorter than start; without min, substr would throw
        // instead of letting the checks report it.
        const std::string tag = text.substr(std::min(start.size(), text.size()));
        EXPECT_EQ(tag.size(), kTagLength) << text;
        EXPECT_EQ(tag.find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos) << text;
        return tag;
    }

    std::string root_;
    std::optional<ScopedEnv> tmpdir_;
};

TEST(FileToolsTempTag, DecoderReadsTheTableExamples) {
    // D is 3 and M is 12, so 3 * 16 + 12 = 60.
    EXPECT_EQ(DecodeTag("DM"), 60u);
    // AB is the low byte 1 and AA the high byte 0; read in the other order this would be 256.
    EXPECT_EQ(DecodeTag("ABAA"), 1u);
}

TEST_F(FileToolsTempNames, TagCarriesTicksProcessThreadAndCounter) {
    const std::uint64_t before = Ticks();
    const ZURUnicodeString first = LVRUTLFileTools::GetPathOfTempFileName("tmp_");
    const ZURUnicodeString second = LVRUTLFileTools::GetPathOfTempFileName("tmp_");
    const std::uint64_t after = Ticks();
    EXPECT_NE(first, second);

    const std::string tag1 = TagOf(first, "tmp_");
    const std::string tag2 = TagOf(second, "tmp_");
    // Stops here on a short tag, because the substr calls below throw when they start past the
    // end.
    ASSERT_EQ(tag1.size(), kTagLength);
    ASSERT_EQ(tag2.size(), kTagLength);
    for (const std::string& tag : {tag1, tag2}) {
        const std::uint64_t ticks = DecodeTag(tag.substr(0, 16));
        EXPECT_GE(ticks, before);
        EXPECT_LE(ticks, after);
        EXPECT_EQ(DecodeTag(tag.substr(16, 8)), static_cast<std::uint64_t>(::getpid()));
        EXPECT_EQ(DecodeTag(tag.substr(24, 8)), static_cast<std::uint64_t>(::syscall(SYS_gettid)));
    }
    // Four letters hold two bytes, so 65535 is followed by 0.
    EXPECT_EQ(DecodeTag(tag2.substr(32, 4)), (DecodeTag(tag1.substr(32, 4)) + 1) % 65536)
        << "the counter goes up by one per name";
    EXPECT_TRUE(fs::is_empty(root_)) << "a name creates nothing";
}

// On a process's main thread Linux gives the thread id the value of the process id, so it takes a
// second thread to show that letters 24 to 31 hold the former.
TEST_F(FileToolsTempNames, ThreadsGetTheirOwnThreadIdInTheTag) {
    const std::string mine = TagOf(LVRUTLFileTools::GetPathOfTempFileName("t"), "t");
    std::string other;
    std::thread([&] { other = TagOf(LVRUTLFileTools::GetPathOfTempFileName("t"), "t"); }).join();
    ASSERT_EQ(other.size(), kTagLength);
    EXPECT_NE(mine.substr(24, 8), other.substr(24, 8));
}

TEST_F(FileToolsTempNames, PrefixIsUsedAsItIs) {
    const std::string tag = TagOf(LVRUTLFileTools::GetPathOfTempFileName("a>b "), "a>b ");
    EXPECT_EQ(tag.size(), kTagLength);
}

// A prefix that would lead the name out of the temporary directory, or hide part of it from the
// system behind a NUL, gives no name and no directory; dots alone cannot, the tag follows them.
TEST_F(FileToolsTempNames, APrefixThatLeavesTheDirectoryGivesNoName) {
    // One level below root_, so that a name escaping through ../ would land in root_, where the
    // entry count shows it.
    const fs::path inside = fs::path(root_) / "inside";
    fs::create_directory(inside);
    ScopedEnv nested("TMPDIR", inside.c_str());
    // The explicit length 4 keeps the NUL and the x after it; read as a C string the prefix would
    // end at the two dots.
    const ZURUnicodeString refused[] = {"../escaped", "../../etc/evil", "/tmp/abs", "sub/x",
                                        ZURUnicodeString("..\0x", 4)};
    for (const ZURUnicodeString& prefix : refused) {
        SCOPED_TRACE(prefix.ConvertToChar());
        EXPECT_EQ(LVRUTLFileTools::GetPathOfTempFileName(prefix), "");
        EXPECT_EQ(LVRUTLFileTools::CreateTemporaryDirectory(prefix), "");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1)
        << "nothing beside the temporary directory";
    EXPECT_TRUE(fs::is_empty(inside));
    const std::string dots = LVRUTLFileTools::GetPathOfTempFileName("..").ConvertToChar();
    EXPECT_EQ(fs::path(dots).parent_path(), inside);
}

TEST_F(FileToolsTempNames, CreateTemporaryDirectoryMakesAnOwnerOnlyDirectory) {
    const ZURUnicodeString made = LVRUTLFileTools::CreateTemporaryDirectory("tmp_");
    TagOf(made, "tmp_");
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a directory would fail the next check.
    ASSERT_EQ(::lstat(made.ConvertToChar(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(LVRUTLFileTools::CreateTemporaryDirectory("tmp_"), made);
}

TEST_F(FileToolsTempNames, NoTemporaryDirectoryGivesEmptyPaths) {
    ScopedEnv missing("TMPDIR", (root_ + "/missing").c_str());
    EXPECT_EQ(LVRUTLFileTools::GetPathOfTempFileName("tmp_"), "");
    EXPECT_EQ(LVRUTLFileTools::CreateTemporaryDirectory("tmp_"), "");
}

// A directory in which nothing can be created, even by root: the attempts run out.
TEST_F(FileToolsTempNames, CreateTemporaryDirectoryGivesUpWhenCreationKeepsFailing) {
    if (!fs::is_directory("/proc/self"))
        GTEST_SKIP() << "no /proc to fail in";
    // This directory exists, unlike the missing one above, so the failure comes from creating the
    // entry.
    ScopedEnv unwritable("TMPDIR", "/proc/self");
    EXPECT_EQ(LVRUTLFileTools::CreateTemporaryDirectory("tmp_"), "");
}

}  // namespace
