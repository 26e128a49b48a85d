// The logger's cases that need a process of their own: LVRUTLLoggerTest starts each in a new
// process, with the log folder and time zone it chooses, and reads the file and console lines.
#include "LVRUTLCommon/diagnostics/LVRScopedLogger.h"
#include "LVRUTLCommon/diagnostics/LVRUTLLogger.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/LoggerParameterCases.h"

namespace {

std::string OwnLogPath() {
    return std::string(std::getenv("LOGFILE_LOCATION")) + "/LVR_" + std::to_string(getpid()) +
           ".log";
}

TEST(Logger, Hello) {
    LVRUTLLogger::Info("hello");
}

TEST(Logger, Levels) {
    LVRUTLLogger::setIndent(">>");
    LVRUTLLogger::setId("W7");
    LVRUTLLogger::Error("e");
    LVRUTLLogger::setId("");
    LVRUTLLogger::Info("i");
    LVRUTLLogger::setIndent("");
    LVRUTLLogger::Log("d");
}

TEST(Logger, Scopes) {
    {
        LVRScopedLogger a("A");
        LVRUTLLogger::Info("in A");
        {
            LVRScopedLogger b("B");
            LVRUTLLogger::Info("in B");
        }
        LVRUTLLogger::Info("in A again");
    }
    {
        LVRScopedLogger c("C");
        LVRUTLLogger::setIndent(" ");
    }
    LVRUTLLogger::Info("after C");
}

TEST(Logger, Parameters) {
    for (const LoggerParameterCase& c : kLoggerParameterCases) {
        LVRScopedLogger scope("P", c.parameters);
        LVRUTLLogger::Info("inside");
    }
}

// Every thread waits until all are there, so that their first messages race for the set-up.
TEST(Logger, EightThreads) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kLoggerThreads; ++t) {
        threads.emplace_back([t, &ready] {
            const std::string id = "T" + std::to_string(t);
            const std::string parameters = R"({"logId": ")" + id + R"(", "logIndent": ""})";
            const std::string payload(200, static_cast<char>('a' + t));
            ready.fetch_add(1);
            // The yield lets the other threads get there under valgrind, which runs one thread
            // at a time and would otherwise hand the processor back to the spinning one.
            while (ready.load() < kLoggerThreads) {
                std::this_thread::yield();
            }
            for (int round = 0; round < kLoggerRounds; ++round) {
                LVRScopedLogger outer("outer", parameters.c_str());
                LVRUTLLogger::Info((id + ":" + payload).c_str());
                LVRScopedLogger inner("inner");
                LVRUTLLogger::Log((id + ":" + payload).c_str());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

TEST(Logger, OldFile) {
    std::ofstream(OwnLogPath()) << "a line of an earlier process with the same id\n";
    LVRUTLLogger::Info("new");
}

TEST(Logger, PlantedLink) {
    ASSERT_EQ(symlink(std::getenv("LVRUTL_TEST_TARGET"), OwnLogPath().c_str()), 0);
    LVRUTLLogger::Info("hello");
}

}  // namespace
