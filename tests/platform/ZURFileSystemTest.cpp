/*
 * Checks environment lookup, path joining and splitting, directory and file calls and text-file
 * handles against the real system. Tests that touch the disk use the fixture, which gives each a
 * fresh root_, and name their files through PathOf; the pure path tests need no fixture. Effects
 * on disk are checked with the standard library or lstat rather than with the functions under
 * test. Text goes through ZURFOpen, ZURFPuts and then ZURFFlush, and files are read back after the
 * flush because the handles are still open. Many outputs start at a value the call must replace.
 */
#include "LVRUTLCommon/platform/ZURFileSystem.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Yields an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison.
std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream lives for this one statement, so the file is complete and closed on return.
void WriteWholeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using lvrutltest::ScopedEnv;

// Each test works in a fresh directory of its own, removed with everything in it afterwards.
class ZURFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X characters in place and creates the directory, so parallel runs
        // of the tests get different roots.
        std::string pattern = (fs::temp_directory_path() / "ZURFileSystemTest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        // The error_code overload reports a failed removal without throwing, so cleanup cannot
        // turn a passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Only builds the name and creates nothing. It may hold slashes, as in "no/such/parent", to
    // reach below directories that do not exist.
    ZURUnicodeString PathOf(const std::string& name) const {
        return ZURUnicodeString((root_ / name).string().c_str());
    }

    fs::path root_;
};

TEST_F(ZURFileSystemTest, GetEnvReadsTheCurrentValueAtEachCall) {
    // Starts from an unset variable whatever the caller's environment holds, so the null expected
    // here and after the inner scope does not depend on it.
    ScopedEnv unset("LVRUTL_TEST_VARIABLE", nullptr);
    EXPECT_EQ(ZURGetEnv("LVRUTL_TEST_VARIABLE"), nullptr);
    {
        ScopedEnv set("LVRUTL_TEST_VARIABLE", "first");
        EXPECT_STREQ(ZURGetEnv("LVRUTL_TEST_VARIABLE"), "first");
        // The 1 allows overwriting. Changing the variable between two lookups shows that the first
        // answer was not kept.
        setenv("LVRUTL_TEST_VARIABLE", "second", 1);
        EXPECT_STREQ(ZURGetEnv("LVRUTL_TEST_VARIABLE"), "second");
        // Set but empty differs from unset: the first gives an empty string, the second null.
        setenv("LVRUTL_TEST_VARIABLE", "", 1);
        EXPECT_STREQ(ZURGetEnv("LVRUTL_TEST_VARIABLE"), "");
    }
    EXPECT_EQ(ZURGetEnv("LVRUTL_TEST_VARIABLE"), nullptr);
    EXPECT_EQ(ZURGetEnv(nullptr), nullptr);
}

TEST_F(ZURFileSystemTest, TempDirectoryFollowsTmpdirAndFailsWhenItIsMissing) {
    const std::string here = root_.string();
    const std::string missing = (root_ / "missing").string();
    const std::string file = (root_ / "plain.txt").string();
    WriteWholeFile(file, "x");
    struct Case {
        const char* tmpdir;    // null: unset
        const char* expected;  // null: failure
    };
    // The entries hold pointers into the strings above, which therefore must outlive the loop. An
    // unset and an empty TMPDIR both fall back to /tmp, while a missing directory or a plain file
    // is a failure without fallback.
    const Case cases[] = {
        {here.c_str(), here.c_str()}, {nullptr, "/tmp"},       {"", "/tmp"},
        {missing.c_str(), nullptr},   {file.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir == nullptr ? "(unset)" : c.tmpdir);
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        ZURUnicodeString before;
        // Points at a real object first, so the null expected on failure must have been stored by
        // the call.
        ZURUnicodeString* out = &before;
        const std::int32_t status = ZURGetTempDirectory(&out);
        // On success the caller owns the returned string and must delete it; on failure there is
        // nothing to own.
        std::unique_ptr<ZURUnicodeString> owned(status >= 0 ? out : nullptr);
        if (c.expected == nullptr) {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(out, nullptr);
            continue;
        }
        EXPECT_EQ(status, 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(*out, c.expected);
    }
    EXPECT_EQ(ZURGetTempDirectory(nullptr), -1);
}

TEST(ZURFileSystem, MakePathJoinsWithOneSeparator) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    // Separators at the joint collapse to one, as "a/" and "/b" give "a/b". An empty side adds
    // none: "" and "b" give "b", not "/b", which would turn a relative path into an absolute one.
    const Case cases[] = {
        {"a", "b", "a/b"},     {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},    {"a/", "/b", "a/b"},
        {"/", "b", "/b"},      {"", "b", "b"},
        {"", "/b", "/b"},      {"a", "", "a"},
        {"", "", ""},          {"/tmp/x y", "LVR_1.log", "/tmp/x y/LVR_1.log"},
        {"d", "e/f", "d/e/f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " + " + c.name);
        ZURUnicodeString dir(c.dir);
        ZURUnicodeString name(c.name);
        // The first argument is both input and output; the second is read and must come back
        // unchanged.
        EXPECT_EQ(ZURMakePath(&dir, &name), 0);
        EXPECT_EQ(dir, c.joined);
        EXPECT_EQ(name, c.name);
    }
}

TEST(ZURFileSystem, MakePathRejectsNullArguments) {
    ZURUnicodeString dir("a");
    ZURUnicodeString name("b");
    EXPECT_EQ(ZURMakePath(&dir, nullptr), -1);
    // A rejected call leaves the directory as it was, with no half-made path.
    EXPECT_EQ(dir, "a");
    EXPECT_EQ(ZURMakePath(nullptr, &name), -1);
}

TEST(ZURFileSystem, SplitPathGivesDirectoryAndLastComponent) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
    };
    // Doubled separators before the last component are dropped, but a leading one is kept as the
    // root: "//report.csv" gives "/" and "a//b" gives "a". A trailing separator means an empty
    // name, so "a/b/" gives "a/b" and "".
    const Case cases[] = {
        {"a/b/report.csv", "a/b", "report.csv"},
        {"report.csv", "", "report.csv"},
        {"/report.csv", "/", "report.csv"},
        {"//report.csv", "/", "report.csv"},
        {"a//b", "a", "b"},
        {"a/b/", "a/b", ""},
        {"/", "/", ""},
        {"", "", ""},
        {"dir.d/readme", "dir.d", "readme"},
        {"/tmp/caf\xC3\xA9/x", "/tmp/caf\xC3\xA9", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ZURUnicodeString path(c.path);
        // Not empty beforehand, so the cases that expect "" prove that the output was overwritten.
        ZURUnicodeString dir("old");
        ZURUnicodeString name("old");
        EXPECT_EQ(ZURSplitPathEx(&path, &dir, &name), 0);
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(name, c.name);
    }
}

TEST(ZURFileSystem, SplitPathAcceptsNullOrAliasedOutputs) {
    ZURUnicodeString path("a/b/c.txt");
    ZURUnicodeString name;
    EXPECT_EQ(ZURSplitPathEx(&path, nullptr, &name), 0);
    EXPECT_EQ(name, "c.txt");

    ZURUnicodeString dir;
    EXPECT_EQ(ZURSplitPathEx(&path, &dir, nullptr), 0);
    EXPECT_EQ(dir, "a/b");

    // Input and directory output are the same object, so the call must have finished reading the
    // path before it stores "a/b" there; otherwise the name "c.txt" would be lost.
    EXPECT_EQ(ZURSplitPathEx(&path, &path, &name), 0);
    EXPECT_EQ(path, "a/b");
    EXPECT_EQ(name, "c.txt");

    // Both outputs still hold text from the calls above, so the empty strings show that a null
    // path clears them.
    EXPECT_EQ(ZURSplitPathEx(nullptr, &dir, &name), -1);
    EXPECT_EQ(dir, "");
    EXPECT_EQ(name, "");
}

TEST(ZURFileSystem, SplitThenMakeGivesThePathBack) {
    // Holds only for paths without doubled separators: "a//b" would split into "a" and "b" and
    // come back as "a/b".
    for (const char* text : {"a/b/report.csv", "report.csv", "/report.csv", "/a/b"}) {
        SCOPED_TRACE(text);
        const ZURUnicodeString path(text);
        ZURUnicodeString dir;
        ZURUnicodeString name;
        ZURSplitPathEx(&path, &dir, &name);
        ZURMakePath(&dir, &name);
        EXPECT_EQ(dir, path);
    }
}

TEST_F(ZURFileSystemTest, CreateDirectoryMakesOneNewDirectory) {
    const ZURUnicodeString dir = PathOf("made");
    EXPECT_EQ(_ZURCreateDirectory(dir), 0);
    EXPECT_TRUE(fs::is_directory(dir.ConvertToChar()));

    EXPECT_EQ(_ZURCreateDirectory(dir), -1) << "an existing directory is not created";
    WriteWholeFile(root_ / "file", "x");
    EXPECT_EQ(_ZURCreateDirectory(PathOf("file")), -1) << "nor over a file";
    // Parents are not created on the way: the call fails, and the check below finds that not even
    // the first missing directory was made.
    EXPECT_EQ(_ZURCreateDirectory(PathOf("no/such/parent")), -1);
    EXPECT_FALSE(fs::exists(root_ / "no"));
    EXPECT_EQ(_ZURCreateDirectory(ZURUnicodeString("")), -1);
}

TEST_F(ZURFileSystemTest, CreatePrivateDirectoryIsOwnerOnlyAndNeverFollowsALink) {
    const ZURUnicodeString dir = PathOf("private");
    ASSERT_EQ(ZURCreatePrivateDirectory(dir), 0);
    struct stat info {};
    // lstat does not follow links, so this proves that the name itself is a directory.
    ASSERT_EQ(::lstat(dir.ConvertToChar(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask leaves the permission bits. 0700 gives the group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    EXPECT_EQ(ZURCreatePrivateDirectory(dir), -1) << "an existing directory is not taken over";
    fs::create_directory(root_ / "target");
    // A link to a usable directory must be refused too, or the caller would work in a place
    // somebody else chose.
    fs::create_directory_symlink(root_ / "target", root_ / "planted");
    EXPECT_EQ(ZURCreatePrivateDirectory(PathOf("planted")), -1);
    fs::create_symlink(root_ / "dangling-target", root_ / "dangling");
    EXPECT_EQ(ZURCreatePrivateDirectory(PathOf("dangling")), -1);
    EXPECT_FALSE(fs::exists(root_ / "dangling-target")) << "a dangling link is not followed";
    EXPECT_EQ(ZURCreatePrivateDirectory(PathOf("no/such/parent")), -1);
}

TEST_F(ZURFileSystemTest, DeleteFileRemovesFilesOnly) {
    WriteWholeFile(root_ / "file", "x");
    EXPECT_EQ(_ZURDeleteFile(PathOf("file")), 0);
    EXPECT_FALSE(fs::exists(root_ / "file"));
    EXPECT_EQ(_ZURDeleteFile(PathOf("file")), -1) << "already gone";

    fs::create_directory(root_ / "dir");
    // A directory is refused even when empty; removing those is the job of ZURDeleteDirectory.
    EXPECT_EQ(_ZURDeleteFile(PathOf("dir")), -1);
    EXPECT_TRUE(fs::is_directory(root_ / "dir"));

    // The link resolves to a directory but is itself no directory, so it is deleted as a file and
    // its target stays.
    fs::create_directory_symlink(root_ / "dir", root_ / "link");
    EXPECT_EQ(_ZURDeleteFile(PathOf("link")), 0) << "a link goes, not what it points to";
    EXPECT_TRUE(fs::is_directory(root_ / "dir"));
}

TEST_F(ZURFileSystemTest, DeleteDirectoryRemovesOnlyAnEmptyDirectory) {
    fs::create_directory(root_ / "full");
    WriteWholeFile(root_ / "full" / "keep.txt", "kept");
    // Deletion is not recursive: one file inside is enough to make it fail, and that file keeps
    // its content.
    EXPECT_EQ(ZURDeleteDirectory(PathOf("full")), -1);
    EXPECT_EQ(ReadWholeFile(root_ / "full" / "keep.txt"), "kept");

    fs::remove(root_ / "full" / "keep.txt");
    EXPECT_EQ(ZURDeleteDirectory(PathOf("full")), 0);
    EXPECT_FALSE(fs::exists(root_ / "full"));
    EXPECT_EQ(ZURDeleteDirectory(PathOf("full")), -1) << "already gone";

    WriteWholeFile(root_ / "file", "x");
    EXPECT_EQ(ZURDeleteDirectory(PathOf("file")), -1);
    EXPECT_TRUE(fs::exists(root_ / "file"));
}

TEST_F(ZURFileSystemTest, TextFileWritesTextUnchanged) {
    const ZURUnicodeString path = PathOf("LVR_1.log");
    WriteWholeFile(path.ConvertToChar(), "stale content from an earlier process\n");
    unsigned int handle = 0;
    ASSERT_EQ(ZURFOpen(path, "wt", &handle), 0);
    EXPECT_NE(handle, 0u);

    // Holds a two-byte UTF-8 character, a carriage return, a tab and a lone byte 0x80, which is
    // not valid UTF-8. Any conversion or line-end translation would change the bytes compared
    // below.
    const std::string line = "W1 - 2024-03-05 14:07:09,042 - INFO  |   caf\xC3\xA9\r\t\x80";
    // Neither success nor failure, so the 0 must come from the call.
    int status = 7;
    ZURFPuts(line.c_str(), handle, &status);
    EXPECT_EQ(status, 0);
    ZURFPuts("\n", handle, &status);
    EXPECT_EQ(status, 0);
    // Writing nothing is a success, not an error.
    ZURFPuts("", handle, &status);
    EXPECT_EQ(status, 0);
    ZURFFlush(handle);

    EXPECT_EQ(ReadWholeFile(path.ConvertToChar()), line + "\n") << "opening emptied the file";
}

TEST_F(ZURFileSystemTest, TextFileHandlesAreDistinctAndStayOpen) {
    unsigned int first = 0;
    unsigned int second = 0;
    ASSERT_EQ(ZURFOpen(PathOf("first.log"), "wt", &first), 0);
    ASSERT_EQ(ZURFOpen(PathOf("second.log"), "w", &second), 0);
    EXPECT_NE(first, second);

    int status = -1;
    ZURFPuts("one", first, &status);
    ZURFPuts("two", second, &status);
    // Returns to the first file after a write to the second, so each handle must keep its own
    // stream and position: "one" and "+one" end up side by side.
    ZURFPuts("+one", first, &status);
    ZURFFlush(first);
    ZURFFlush(second);
    EXPECT_EQ(ReadWholeFile(root_ / "first.log"), "one+one");
    EXPECT_EQ(ReadWholeFile(root_ / "second.log"), "two");
}

TEST_F(ZURFileSystemTest, TextFileOpenFailureLeavesNoHandle) {
    struct Case {
        const char* name;
        const char* mode;
    };
    // A missing parent, a missing file opened for reading, and an empty or null mode. The last two
    // use a name that could be created, so the mode alone is at fault.
    const Case cases[] = {
        {"no/such/dir/LVR_1.log", "wt"},
        {"missing.log", "rt"},
        {"any.log", ""},
        {"any.log", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.mode == nullptr ? "(null)" : c.mode));
        // Must be reset to 0, the value that a successful open does not return, so callers cannot
        // go on with a stale handle.
        unsigned int handle = 99;
        EXPECT_EQ(ZURFOpen(PathOf(c.name), c.mode, &handle), -1);
        EXPECT_EQ(handle, 0u);
    }
    EXPECT_EQ(ZURFOpen(PathOf("any.log"), "wt", nullptr), -1);
}

TEST_F(ZURFileSystemTest, TextFileRejectsUnknownHandlesAndFailedWrites) {
    unsigned int readOnly = 0;
    WriteWholeFile(root_ / "input.txt", "data");
    ASSERT_EQ(ZURFOpen(PathOf("input.txt"), "rt", &readOnly), 0);

    unsigned int writable = 0;
    ASSERT_EQ(ZURFOpen(PathOf("out.log"), "wt", &writable), 0);

    // Covers the "no handle" value 0, a number well past the last one opened, and the largest
    // possible one, so a lookup must check both ends of its range.
    const unsigned int unknown[] = {0u, writable + 1000u, ~0u};
    for (unsigned int handle : unknown) {
        SCOPED_TRACE(handle);
        int status = 0;
        ZURFPuts("x", handle, &status);
        EXPECT_EQ(status, -1);
        ZURFFlush(handle);  // ignored
    }

    int status = 0;
    ZURFPuts("x", readOnly, &status);
    // Flushed before the check below so that a write wrongly left in a buffer would reach the file
    // and be noticed.
    ZURFFlush(readOnly);
    EXPECT_EQ(status, -1) << "writing to a file opened for reading";
    EXPECT_EQ(ReadWholeFile(root_ / "input.txt"), "data");

    ZURFPuts(nullptr, writable, &status);
    EXPECT_EQ(status, -1);
    // The status pointer is optional; the text must still be written, which the final read
    // confirms.
    ZURFPuts("no status wanted", writable, nullptr);
    ZURFFlush(writable);
    EXPECT_EQ(ReadWholeFile(root_ / "out.log"), "no status wanted");
}

// Writers on one file while another thread keeps opening files, which grows the handle table
// under the writers' feet. Every line must arrive whole and exactly once.
TEST_F(ZURFileSystemTest, TextFileLinesFromSeveralThreadsNeverMix) {
    unsigned int handle = 0;
    ASSERT_EQ(ZURFOpen(PathOf("shared.log"), "wt", &handle), 0);

    constexpr int kWriters = 4;
    constexpr int kLinesPerWriter = 200;
    constexpr int kOpeners = 32;
    // Longer than a stdio buffer, so that an unguarded write would go out in several pieces.
    const std::string padding(6000, '.');
    // Builds the exact line for a writer and a line number, newline included, both for writing and
    // for checking later. Lines differ only at the start, so a mixed-up piece leaves no match.
    auto lineOf = [&padding](int writer, int line) {
        return "w" + std::to_string(writer) + "-" + std::to_string(line) + padding + "\n";
    };

    std::vector<std::thread> threads;
    // One slot per writer, so the threads count without a lock and without touching each other's
    // element.
    std::vector<int> failures(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
        // w is copied because the loop changes it while threads start. Everything else is taken by
        // reference and stays alive until the joins below.
        threads.emplace_back([&, w] {
            for (int i = 0; i < kLinesPerWriter; ++i) {
                int status = -1;
                ZURFPuts(lineOf(w, i).c_str(), handle, &status);
                if (status != 0)
                    ++failures[static_cast<std::size_t>(w)];
            }
        });
    }
    threads.emplace_back([this] {
        for (int i = 0; i < kOpeners; ++i) {
            // Each thread opening files has its own output variable; the handle the writers use
            // does not change.
            unsigned int extra = 0;
            ZURFOpen(PathOf("extra" + std::to_string(i) + ".log"), "wt", &extra);
        }
    });
    // The joins must come before the flush and the read, or lines still being written would count
    // as missing.
    for (std::thread& t : threads)
        t.join();
    ZURFFlush(handle);

    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(failures[static_cast<std::size_t>(w)], 0);
    std::map<std::string, int> seen;
    std::istringstream lines(ReadWholeFile(root_ / "shared.log"));
    // getline drops the newline, so it is put back to match the keys that lineOf builds.
    for (std::string line; std::getline(lines, line);)
        ++seen[line + "\n"];
    // 4 writers with 200 lines each make 800 different lines; a torn or mixed line would add
    // further keys. This must come before the lookups below, since operator[] inserts a missing
    // key.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kLinesPerWriter));
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kLinesPerWriter; ++i) {
            // A lost line counts as 0 and a repeated one as 2 or more, so both fail here.
            EXPECT_EQ(seen[lineOf(w, i)], 1) << "line " << i << " of writer " << w;
        }
    }
}

}  // namespace
