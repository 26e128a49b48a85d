// End-to-end runs of lvrcalc -o: the file appears complete under its name, whatever the target
// is, and an interrupted run leaves nothing behind.

#include "LvrcalcRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LvrcalcOutput : public ::testing::Test {
protected:
    void SetUp() override { runner.Write("in.csv", "a\n1\n"); }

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

// A run stopped by a signal while it writes removes its temporary file.
TEST_F(LvrcalcOutput, SignalRemovesTheTemporaryFile) {
    for (const int signal : {SIGINT, SIGTERM}) {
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

}  // namespace
