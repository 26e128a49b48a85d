// Compiled programs as machine code, where the walker's answers are not the whole story: the
// pages that hold the code, and one program's code run by eight threads at once. Their answers
// against the walker are ExprProgramTest's, which runs every case with native code on and off.

#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "expression/ExprEvalTestSupport.h"
#include "support/NativeCode.h"
#include "support/UnderCheckingTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using Program = LVRUTLExprProgram;

// The mappings of the process that are executable and backed by no file, which only code
// written at run time is; and how many of them are writable too.
struct AnonymousCode {
    int executable = 0;
    int writable = 0;
};

AnonymousCode CountAnonymousCode() {
    AnonymousCode count;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // address perms offset device inode [path]
        char perms[5] = {};
        unsigned long inode = 1;
        char path[2] = {};
        if (std::sscanf(line.c_str(), "%*s %4s %*s %*s %lu %1s", perms, &inode, path) < 2)
            continue;
        if (perms[2] != 'x' || inode != 0 || path[0] == '[')
            continue;
        ++count.executable;
        count.writable += perms[1] == 'w' ? 1 : 0;
    }
    return count;
}

// A host with the reals a, b and c bound to columns 0-2.
class BoundHost {
public:
    BoundHost() {
        for (const char* name : {"a", "b", "c"})
            host_.variables[name] = 1.0;
        binder_.Column = [](void*, const char* name) {
            for (int k = 0; k < 3; ++k) {
                if (name[0] == "abc"[k] && name[1] == '\0')
                    return k;
            }
            return Program::kNotBound;
        };
    }

    std::unique_ptr<Program> Compile(LVRUTL_EXPR* tree) {
        return Program::Compile(host_.hooks(), host_.ctx(), tree, binder_, nullptr);
    }

    ExprTestHost host_;
    LVRUTL_EXPR_BINDER binder_;
};

LVRUTL_EXPR* Parse(ExprTestHost& host, const char* text) {
    LVRUTL_EXPR* tree = nullptr;
    const char* cursor = text;
    EXPECT_TRUE(LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree)) << text;
    return tree;
}

TEST(ExprProgramNative, CodePagesAreNeverWritableAndGoWithTheProgram) {
    if (!lvrutltest::kNativeCodeBuilt)
        GTEST_SKIP() << "the library is built without native code";
    // Valgrind keeps its translations of the program's code in pages of its own.
    if (lvrutltest::UnderValgrind())
        GTEST_SKIP() << "valgrind's own code pages are writable and executable";
    BoundHost bound;
    exprtest::Tree tree(bound.host_, Parse(bound.host_, "a * b + sin(c) / (a - 1)"));
    const AnonymousCode before = CountAnonymousCode();
    std::vector<std::unique_ptr<Program>> programs;
    for (int k = 0; k < 3; ++k) {
        programs.push_back(bound.Compile(tree.get()));
        ASSERT_TRUE(programs.back()->RunsNativeCode());
    }
    const AnonymousCode compiled = CountAnonymousCode();
    EXPECT_EQ(compiled.writable, 0);
    EXPECT_GE(compiled.executable, before.executable + 1);
    programs.clear();
    EXPECT_EQ(CountAnonymousCode().executable, before.executable);
}

TEST(ExprProgramNative, TheSwitchDecidesForProgramsCompiledAfterIt) {
    BoundHost bound;
    exprtest::Tree tree(bound.host_, Parse(bound.host_, "a + b"));
    std::unique_ptr<Program> native = bound.Compile(tree.get());
    std::unique_ptr<Program> executor;
    {
        const lvrutltest::ScopedNativeCode off(false);
        executor = bound.Compile(tree.get());
    }
    EXPECT_EQ(native->RunsNativeCode(), lvrutltest::kNativeCodeBuilt);
    EXPECT_FALSE(executor->RunsNativeCode());
}

// One program's machine code on eight threads at once, each with its own state, records that
// leave the code (zero divisors, roots below zero) among them: every thread gets what one
// thread alone gets.
TEST(ExprProgramNative, OneProgramRunsOnEightThreadsAtOnce) {
    BoundHost bound;
    exprtest::Tree tree(bound.host_, Parse(bound.host_,
                                           "iif(a > b, sqrt(c) * 2, b - 1) + a / b + "
                                           "max(a, b, c) + cos(a) * sign(b, c)"));
    std::unique_ptr<Program> program = bound.Compile(tree.get());
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->RunsNativeCode(), lvrutltest::kNativeCodeBuilt);
    constexpr std::size_t kRecords = 4000;
    std::vector<double> records;
    for (std::size_t r = 0; r < kRecords; ++r) {
        const double x = static_cast<double>(r);
        records.insert(records.end(), {x * 0.25, static_cast<double>(r % 7) - 3.0, 20.0 - x});
    }
    struct Outcome {
        std::vector<bool> ok;
        std::vector<double> values;
    };
    auto run = [&](Outcome& outcome) {
        LVRUTLExprProgramState state(*program, bound.host_.ctx());
        outcome.ok.assign(kRecords, false);
        outcome.values.assign(kRecords, 0.0);
        for (std::size_t r = 0; r < kRecords; ++r) {
            double value = 0.0;
            outcome.ok[r] = program->EvalRecord(state, &records[3 * r], &value);
            outcome.values[r] = value;
        }
    };
    Outcome alone;
    run(alone);
    constexpr std::size_t kThreads = 8;
    std::vector<Outcome> outcomes(kThreads);
    std::vector<std::thread> threads;
    for (Outcome& outcome : outcomes)
        threads.emplace_back([&] { run(outcome); });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_EQ(outcomes[t].ok, alone.ok);
        EXPECT_EQ(
            std::memcmp(outcomes[t].values.data(), alone.values.data(), kRecords * sizeof(double)),
            0);
    }
}

}  // namespace
