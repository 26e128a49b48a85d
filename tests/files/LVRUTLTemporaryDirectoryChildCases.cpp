// The temporary directory's cases, run in a process of their own by LVRUTLTemporaryDirectoryTest
// with TMPDIR and the log folder it chooses, since every step is logged; it reads the log lines
// and what is left on disk.
#include "LVRUTLCommon/files/LVRUTLTemporaryDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Text(const ZURUnicodeString& s) {
    return s.ConvertToChar();
}

// Two paths for a.txt, one for b.txt; only a.txt is created.
TEST(TemporaryDirectory, Lifecycle) {
    LVRUTLTemporaryDirectory directory("tmp_");
    ZURUnicodeString a("a.txt");
    ZURUnicodeString b("b.txt");
    const std::string first = Text(directory.AddFilePath(a));
    const std::string second = Text(directory.AddFilePath(a));
    const std::string other = Text(directory.AddFilePath(b));
    EXPECT_EQ(first, second);
    const fs::path folder = fs::path(first).parent_path();
    EXPECT_EQ(fs::path(other).parent_path(), folder);
    EXPECT_EQ(fs::path(first).filename(), "a.txt");
    struct stat status;
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0u);  // only the owner may enter
    EXPECT_TRUE(fs::is_empty(folder));    // nothing created yet
    std::ofstream(first) << "result";
}

TEST(TemporaryDirectory, NoFiles) {
    LVRUTLTemporaryDirectory directory("tmp_");
}

// A file the host made without registering it keeps the directory alive.
TEST(TemporaryDirectory, UnregisteredFile) {
    LVRUTLTemporaryDirectory directory("tmp_");
    ZURUnicodeString name("registered");
    const fs::path registered = Text(directory.AddFilePath(name));
    std::ofstream(registered) << "1";
    std::ofstream(registered.parent_path() / "unregistered") << "2";
}

// Any list: here two files beside the directory, then an empty list.
TEST(TemporaryDirectory, DeleteAList) {
    const fs::path folder = std::getenv("TMPDIR");
    std::ofstream(folder / "x") << "x";
    std::ofstream(folder / "y") << "y";
    LVRUTLTemporaryDirectory directory("tmp_");
    ZURListValZURUnicodeString paths;
    paths.Append((folder / "x").c_str());
    paths.Append((folder / "y").c_str());
    directory.DeleteFilesFromTemporaryFolder(paths);
    EXPECT_FALSE(fs::exists(folder / "x"));
    EXPECT_FALSE(fs::exists(folder / "y"));
    directory.DeleteFilesFromTemporaryFolder(ZURListValZURUnicodeString());
}

// Names that lead out of the directory are refused, and nothing is registered: the victim
// beside the directory survives it.
TEST(TemporaryDirectory, NamesOutside) {
    const fs::path folder = std::getenv("TMPDIR");
    std::ofstream(folder / "victim.txt") << "not the directory's";
    LVRUTLTemporaryDirectory directory("tmp_");
    const ZURUnicodeString outside[] = {"../victim.txt", (folder / "victim.txt").c_str(), "..",
                                        "sub/x.txt", ZURUnicodeString("..\0x", 4)};
    for (ZURUnicodeString name : outside) {
        SCOPED_TRACE(name.ConvertToChar());
        EXPECT_EQ(Text(directory.AddFilePath(name)), "");
    }
}

// A prefix so long that no file system takes the name, so no directory can be created; the case
// runs in a folder of the test's, where a file of the name asked for must survive the object.
TEST(TemporaryDirectory, CannotCreate) {
    std::ofstream("x.txt") << "the host's own file";
    {
        LVRUTLTemporaryDirectory directory(std::string(250, 'p').c_str());
        ZURUnicodeString name("x.txt");
        EXPECT_EQ(Text(directory.AddFilePath(name)), "");
    }
    EXPECT_TRUE(fs::exists("x.txt"));
}

}  // namespace
