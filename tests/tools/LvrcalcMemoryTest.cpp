// lvrcalc's memory grows with what its expressions read, not with the columns of the file: a
// table of a million columns, of which one expression reads two, at the default number of
// threads, and with a processor count overridden far beyond the machine's.

#include "LvrcalcRunner.h"
#include "support/UnderCheckingTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr long kGoalKilobytes = 300 * 1024;

// Under a sanitizer or valgrind the tool's own memory is no measure of lvrcalc's.
bool MeasuresMemory() {
    return !lvrutltest::UnderSanitizer() && !lvrutltest::UnderValgrind();
}
constexpr int kColumns = 1000000;

// A header c0 ... c999999 and two rows of three-decimal numbers: 22 MB.
std::string WideTable() {
    std::string table;
    for (int c = 0; c < kColumns; ++c) {
        table += (c == 0 ? "c" : ",c") + std::to_string(c);
    }
    for (int row = 0; row < 2; ++row) {
        table += "\n";
        for (int c = 0; c < kColumns; ++c) {
            table += (c == 0 ? "" : ",") + std::to_string((c * 7 + row) % 100) + ".125";
        }
    }
    return table + "\n";
}

TEST(LvrcalcMemory, AMillionColumnsStayUnderTheGoal) {
    if (!MeasuresMemory()) {
        GTEST_SKIP() << "measured only in a plain build, outside valgrind";
    }
    const LvrcalcRunner runner;
    runner.Write("wide.csv", WideTable());
    struct Case {
        const char* what;
        std::vector<std::string> jobs;
        const char* processors;  // LVR_PROC_COUNT_OVERRIDE; null: unset
    };
    const Case cases[] = {
        {"default -j", {}, nullptr},
        {"-j 1", {"-j", "1"}, nullptr},
        {"a processor count of 1e10", {}, "10000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.processors != nullptr) {
            setenv("LVR_PROC_COUNT_OVERRIDE", c.processors, 1);
        }
        std::vector<std::string> args = {"--csv",          "wide.csv", "--add",
                                         "z=c0 + c999999", "-o",       "out.csv"};
        args.insert(args.end(), c.jobs.begin(), c.jobs.end());
        const LvrcalcRun run = runner.Run(args);
        unsetenv("LVR_PROC_COUNT_OVERRIDE");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakKilobytes, kGoalKilobytes);
        const std::string out = runner.Read("out.csv");
        // The last row: c0 = 1.125, c999999 = (6999993 + 1) % 100 + 0.125 = 94.125.
        const std::string end = ",94.125,95.25\n";
        ASSERT_GT(out.size(), end.size());
        EXPECT_EQ(out.substr(out.size() - end.size()), end);
    }
}

}  // namespace
