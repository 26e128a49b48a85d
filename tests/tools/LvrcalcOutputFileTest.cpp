// End-to-end runs of lvrcalc -o and --errors: the file appears complete under its name, whatever
// the target is; nothing is written over the input, a failed write is an error, and a run that
// ends early, however it ends, leaves nothing behind.

#include "LvrcalcRunner.h"
#include "support/UnderCheckingTool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class LvrcalcOutput : public ::testing::Test {
protected:
    void SetUp() override { runner.Write("in.csv", "a\n1\n"); }

    // The scratch folder's files, dot files left out, sorted.
    std::vector<std::string> SortedFiles() const {
        std::vector<std::string> names = runner.Files();
        std::sort(names.begin(), names.end());
        return names;
    }

    LvrcalcRun WriteTo(const std::string& target) const {
        return runner.Run({"--csv", "in.csv", "--add", "b=a + 1", "-o", target});
    }

    // The temporary files of lvrcalc in the scratch folder.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(runner.Path("."))) {
            const std::string name = entry.path().filename().string();
            if (name.find(".lvrcalc-") != std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    }

    static constexpr const char* kExpected = "a,b\n1,2\n";
    LvrcalcRunner runner;
};

// As root the owner and group are kept too.
TEST_F(LvrcalcOutput, ExistingFileKeepsItsPermissions) {
    runner.Write("out.csv", "old\n");
    chmod(runner.Path("out.csv").c_str(), 0640);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(runner.Path("out.csv").c_str(), 1234, 5678), 0);
    }
    const LvrcalcRun run = WriteTo("out.csv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(runner.Read("out.csv"), kExpected);
    struct stat info {};
    ASSERT_EQ(stat(runner.Path("out.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 1234u);
        EXPECT_EQ(info.st_gid, 5678u);
    }
}

// The link stays a link; the file it names, existing or not, is replaced.
TEST_F(LvrcalcOutput, SymbolicLinkIsFollowed) {
    runner.Write("real.csv", "old\n");
    fs::create_directory(runner.Path("sub"));
    fs::create_symlink("real.csv", runner.Path("link.csv"));
    fs::create_symlink("../new.csv", runner.Path("sub/dangling.csv"));
    for (const char* link : {"link.csv", "sub/dangling.csv"}) {
        SCOPED_TRACE(link);
        const LvrcalcRun run = WriteTo(link);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::is_symlink(runner.Path(link)));
    }
    EXPECT_EQ(runner.Read("real.csv"), kExpected);
    EXPECT_EQ(runner.Read("new.csv"), kExpected);
}

// As root too: the device stays the device.
TEST_F(LvrcalcOutput, DeviceIsWrittenDirectly) {
    const LvrcalcRun run = WriteTo("/dev/null");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// A terminal (here a pseudo-terminal) is a device as well.
TEST_F(LvrcalcOutput, TerminalIsWrittenDirectly) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    const LvrcalcRun run = WriteTo(terminal);
    EXPECT_EQ(run.status, 0) << run.err;
    // lvrcalc has ended: reading drains what it wrote, then fails once nothing is left.
    std::string received;
    char block[256];
    for (ssize_t got = 0; (got = read(master, block, sizeof block)) > 0;) {
        received.append(block, static_cast<std::size_t>(got));
        if (received.size() >= 12) {
            break;
        }
    }
    EXPECT_EQ(received, "a,b\r\n1,2\r\n");  // the terminal's line discipline adds the CRs
    EXPECT_TRUE(fs::is_character_file(terminal));
    close(master);
}

TEST_F(LvrcalcOutput, FifoIsWrittenDirectly) {
    const std::string fifo = runner.Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::future<std::string> received =
        std::async(std::launch::async, [this] { return runner.Read("pipe"); });
    const LvrcalcRun run = WriteTo("pipe");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received.get(), kExpected);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(LvrcalcOutput, LongestNameWorks) {
    const std::string name(255, 'n');
    const LvrcalcRun run = WriteTo(name);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(runner.Read(name), kExpected);
}

// A run stopped by a signal while it writes removes its temporary file. SIGABRT is also how an
// uncaught exception ends a program.
TEST_F(LvrcalcOutput, SignalRemovesTheTemporaryFile) {
    // SIGQUIT and SIGABRT would leave a core file beside the others.
    const struct rlimit noCore = {0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGABRT}) {
        SCOPED_TRACE(signal);
        const std::string fifo = runner.Path("input");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Opened for reading and writing, the FIFO opens at once; kept open, it keeps lvrcalc
        // reading.
        const int writer = open(fifo.c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
        const int pid = runner.Start({"--csv", "-", "-o", "out.csv"}, fifo);
        ASSERT_EQ(write(writer, "a\n1\n", 4), 4);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Temporaries().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(Temporaries().size(), 1u);
        kill(pid, signal);
        const LvrcalcRun run = runner.Wait(pid);
        close(writer);
        EXPECT_EQ(run.status, -1);
        fs::remove(fifo);
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
        EXPECT_EQ(runner.Files(), std::vector<std::string>{"in.csv"});
    }
}

// An output under any name of the input, or two outputs in one file, is refused before anything
// is written.
TEST_F(LvrcalcOutput, OutputOverTheInputIsRefused) {
    fs::create_hard_link(runner.Path("in.csv"), runner.Path("hard.csv"));
    fs::create_symlink("in.csv", runner.Path("link.csv"));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--errors", "in.csv"}, "--errors in.csv is the input file (in.csv): "},
        {{"-o", "link.csv"}, "-o link.csv is the input file (in.csv): "},
        {{"-o", "hard.csv"}, "-o hard.csv is the input file (in.csv): "},
        {{"-o", "new.csv", "--errors", "./new.csv"},
         "-o new.csv and --errors ./new.csv are the same file"},
        {{"-o", "link.csv", "--errors", "hard.csv"}, "-o link.csv is the input file"},
    };
    // A missing input is only missing.
    const LvrcalcRun missing = runner.Run({"--csv", "none.csv", "-o", "none.csv"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_THAT(missing.err, HasSubstr("cannot open none.csv"));
    const std::vector<std::string> before = SortedFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"--csv", "in.csv", "--add", "b=1 / 0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, ::testing::StartsWith("lvrcalc: " + c.message));
        EXPECT_EQ(runner.Read("in.csv"), "a\n1\n");
        EXPECT_EQ(SortedFiles(), before);
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
    // Standard input and standard output are files too.
    const LvrcalcRun fromStdin =
        runner.Wait(runner.Start({"--csv", "-", "-o", "hard.csv"}, runner.Path("in.csv")));
    EXPECT_EQ(fromStdin.status, 2);
    EXPECT_THAT(fromStdin.err, HasSubstr("-o hard.csv is the input file (standard input)"));
    const LvrcalcRun toStdout =
        runner.RunThrough({"sh", "-c", "exec \"$@\" >> in.csv", "sh"}, {"--csv", "in.csv"});
    EXPECT_EQ(toStdout.status, 2);
    EXPECT_THAT(toStdout.err, HasSubstr("standard output is the input file (in.csv)"));
    EXPECT_EQ(runner.Read("in.csv"), "a\n1\n");
}

// Writing to a full device fails at once, whichever output it is.
TEST_F(LvrcalcOutput, FailedWriteIsAnError) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"-o", "/dev/full"}, "lvrcalc: cannot write /dev/full: No space left on device\n"},
        {{"--errors", "/dev/full", "-o", "out.csv"},
         "lvrcalc: cannot write /dev/full: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = {"--csv", "in.csv", "--add", "b=1 / 0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(SortedFiles(), std::vector<std::string>{"in.csv"});
    }
    const LvrcalcRun toStdout =
        runner.RunThrough({"sh", "-c", "exec \"$@\" > /dev/full", "sh"}, {"--csv", "in.csv"});
    EXPECT_EQ(toStdout.status, 3);
    EXPECT_EQ(toStdout.err, "lvrcalc: cannot write standard output: No space left on device\n");
}

// A disk that fills part way, here a 1 MiB tmpfs in a mount namespace of the run's own: the
// output or the list of failures stops there with an error, and its temporary file goes.
TEST_F(LvrcalcOutput, DiskFullPartWayIsAnError) {
    if (std::system("unshare -rm true > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no mount namespace can be made here";
    }
    std::string table = "a,text\n";
    for (int i = 0; i < 100000; ++i) {
        table += "0,some text\n";
    }
    runner.Write("in.csv", table);
    const std::vector<std::string> wrapper = {
        "unshare",
        "-rm",
        "sh",
        "-c",
        "mkdir -p small && mount -t tmpfs -o size=1m lvrcalc small || exit 99; \"$@\"; "
        "status=$?; ls -A small; exit $status",
        "sh"};
    const std::vector<std::string> outputs[] = {{"-o", "small/out.csv"},
                                                {"--errors", "small/errors.csv", "-o", "out.csv"}};
    for (const std::vector<std::string>& output : outputs) {
        SCOPED_TRACE(output[1]);
        std::vector<std::string> args = {"--csv", "in.csv", "--add", "b=1 / a"};
        args.insert(args.end(), output.begin(), output.end());
        const LvrcalcRun run = runner.RunThrough(wrapper, args);
        if (run.status == 99) {
            GTEST_SKIP() << "no tmpfs can be mounted here: " << run.err;
        }
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "lvrcalc: cannot write " + output[1] + ": No space left on device\n");
        EXPECT_EQ(run.out, "");  // the tmpfs is empty
        EXPECT_FALSE(runner.Exists("out.csv"));
    }
}

// As shell redirection and cp do, -o refuses a file that the user may not write, although the
// folder would let it be replaced. As root, who may write any file, lvrcalc runs as nobody.
TEST_F(LvrcalcOutput, FileTheUserMayNotWriteIsKept) {
    runner.Write("out.csv", "old\n");
    chmod(runner.Path("out.csv").c_str(), 0444);
    std::vector<std::string> wrapper;
    if (geteuid() == 0) {
        chmod(runner.Path(".").c_str(), 0777);
        wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const LvrcalcRun run = runner.RunThrough(wrapper, {"--csv", "in.csv", "-o", "out.csv"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "lvrcalc: cannot write out.csv: Permission denied\n");
    EXPECT_EQ(runner.Read("out.csv"), "old\n");
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// Replacing a file with several names would give the new content to one name only.
TEST_F(LvrcalcOutput, FileWithOtherNamesIsKept) {
    runner.Write("out.csv", "old\n");
    fs::create_hard_link(runner.Path("out.csv"), runner.Path("other.csv"));
    const LvrcalcRun run = WriteTo("out.csv");
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.err, HasSubstr("lvrcalc: cannot write out.csv: it has 2 hard links"));
    EXPECT_EQ(runner.Read("out.csv"), "old\n");
    EXPECT_EQ(runner.Read("other.csv"), "old\n");
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// An allocation that fails is a message and status 3, and the temporary file goes. A record of
// 40 MiB needs more than the 60 MB of address space the run is given.
TEST_F(LvrcalcOutput, OutOfMemoryIsAnError) {
    if (lvrutltest::UnderSanitizer()) {
        GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
    }
    runner.Write("in.csv", "a\n" + std::string(40 << 20, 'x') + "\n");
    const LvrcalcRun run = runner.RunThrough({"sh", "-c", "ulimit -v 60000 && exec \"$@\"", "sh"},
                                             {"--csv", "in.csv", "-j", "1", "-o", "out.csv"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "lvrcalc: out of memory\n");
    EXPECT_EQ(SortedFiles(), std::vector<std::string>{"in.csv"});
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

}  // namespace
