// The temporary directory observed from outside: each case of
// LVRUTLTemporaryDirectoryChildCases runs in a process of its own whose TMPDIR is a scratch
// folder of ours, and its log lines and what it leaves in that folder are checked here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a root with tmp, log and the child's stdout.txt side by side. Only tmp is the
// child's TMPDIR, so the log and the captured output never appear among the names that Left
// returns.
class TemporaryDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (fs::temp_directory_path() / "TemporaryDirectoryTest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory(root_ / "tmp");
        fs::create_directory(root_ / "log");
    }
    void TearDown() override {
        // With an error_code remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Runs TemporaryDirectory.<name> with TMPDIR our tmp folder, in folder when it is not empty;
    // it must pass. Gives the console lines.
    std::vector<std::string> Run(const std::string& name, const std::string& folder = "") const {
        const ChildRun run = RunChildCase("TemporaryDirectory." + name,
                                          {{"TMPDIR", Tmp()}, {"LOGFILE_LOCATION", Log()}},
                                          (root_ / "stdout.txt").string(), folder);
        // A failed expectation inside the child case also gives a nonzero status, so the child's
        // own checks count here.
        EXPECT_EQ(run.status, 0) << run.out;
        std::vector<std::string> lines = ConsoleLines(run.out);
        // Erasing begin() of an empty vector is undefined, and a child that printed nothing gives
        // one.
        if (!lines.empty())
            lines.erase(lines.begin());  // the logger's announcement
        return lines;
    }

    // The directory that the first log line announces; it must be named tmp_ and the tag.
    std::string Created(const std::vector<std::string>& lines) const {
        static const std::regex created(
            "DEBUG \\| Creating managed temporary directory: (.*/tmp_[A-P]{36})");
        std::smatch match;
        // regex_match must cover the whole line, so text after the 36 letters is refused. The
        // empty string returned on failure lets the caller go on to its own comparisons.
        if (lines.empty() || !std::regex_match(lines[0], match, created)) {
            ADD_FAILURE() << "no creation line";
            return "";
        }
        // The greedy .* would also accept a deeper folder; this pins the directory directly under
        // tmp.
        EXPECT_EQ(fs::path(match[1].str()).parent_path(), Tmp());
        return match[1];
    }

    // Paths relative to tmp of all that remains, directories included. A set, because directory
    // iteration has no fixed order.
    std::set<std::string> Left() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(Tmp()))
            names.insert(fs::relative(entry.path(), Tmp()).string());
        return names;
    }

    std::string Tmp() const { return (root_ / "tmp").string(); }
    std::string Log() const { return (root_ / "log").string(); }

    fs::path root_;
};

// The child registers a.txt twice and creates only that file, yet three file lines are expected:
// each registration is logged, even when the file is already gone or never existed.
TEST_F(TemporaryDirectoryTest, DeletesTheRegisteredFilesInOrderAndThenItself) {
    const std::vector<std::string> lines = Run("Lifecycle");
    // The tag differs on each run, so the expected lines are built from the directory that the
    // first line announces.
    const std::string directory = Created(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "DEBUG | Creating managed temporary directory: " + directory,
                         "DEBUG | Cleaning up temporary directory: " + directory,
                         "DEBUG | Cleaning up temporary file: " + directory + "/a.txt",
                         "DEBUG | Cleaning up temporary file: " + directory + "/a.txt",
                         "DEBUG | Cleaning up temporary file: " + directory + "/b.txt",
                     }));
    EXPECT_TRUE(Left().empty());
}

TEST_F(TemporaryDirectoryTest, WithoutFilesLogsOnlyTheDirectory) {
    const std::vector<std::string> lines = Run("NoFiles");
    const std::string directory = Created(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "DEBUG | Creating managed temporary directory: " + directory,
                         "DEBUG | Cleaning up temporary directory: " + directory,
                     }));
    EXPECT_TRUE(Left().empty());
}

TEST_F(TemporaryDirectoryTest, AFileNeverRegisteredKeepsTheDirectory) {
    const std::vector<std::string> lines = Run("UnregisteredFile");
    const std::string name = fs::path(Created(lines)).filename().string();
    // The creation, the directory's cleanup and the one registered file; the unregistered file
    // gets no line.
    EXPECT_EQ(lines.size(), 3u);
    // The registered file is gone, while the directory stays because it still holds an entry.
    EXPECT_EQ(Left(), (std::set<std::string>{name, name + "/unregistered"}));
}

TEST_F(TemporaryDirectoryTest, DeletesAnyListGivenAndLogsNothingForAnEmptyOne) {
    const std::vector<std::string> lines = Run("DeleteAList");
    const std::string directory = Created(lines);
    // The file lines come before the directory's cleanup line because the child deletes the list
    // while the object is still alive. x and y lie in tmp itself, not in the managed directory.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "DEBUG | Creating managed temporary directory: " + directory,
                         "DEBUG | Cleaning up temporary file: " + Tmp() + "/x",
                         "DEBUG | Cleaning up temporary file: " + Tmp() + "/y",
                         "DEBUG | Cleaning up temporary directory: " + directory,
                     }));
    EXPECT_TRUE(Left().empty());
}

TEST_F(TemporaryDirectoryTest, NamesThatLeaveTheDirectoryAreNotRegistered) {
    const std::vector<std::string> lines = Run("NamesOutside");
    const std::string directory = Created(lines);
    // No file line may appear: a registered path is logged at cleanup, so these two lines show
    // that none of the refused names was kept.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "DEBUG | Creating managed temporary directory: " + directory,
                         "DEBUG | Cleaning up temporary directory: " + directory,
                     }));
    EXPECT_EQ(Left(), (std::set<std::string>{"victim.txt"}));
}

// The object without a directory still logs both lines, with an empty path, and touches nothing
// in the current directory.
TEST_F(TemporaryDirectoryTest, ADirectoryThatCouldNotBeCreatedNeverBecomesTheCurrentOne) {
    // Beside tmp rather than in it, so the x.txt that the child writes here does not count as left
    // behind.
    const std::string current = (root_ / "current").string();
    fs::create_directory(current);
    const std::vector<std::string> lines = Run("CannotCreate", current);
    // Compared directly, without Created, whose pattern needs a tagged name; both lines end after
    // the space because the path is empty.
    EXPECT_EQ(lines, (std::vector<std::string>{"DEBUG | Creating managed temporary directory: ",
                                               "DEBUG | Cleaning up temporary directory: "}));
    // Had the bare name x.txt been registered with an empty directory, cleanup would have resolved
    // it against the current folder and deleted this file.
    EXPECT_TRUE(fs::exists(fs::path(current) / "x.txt"));
    EXPECT_TRUE(Left().empty());
}

}  // namespace
