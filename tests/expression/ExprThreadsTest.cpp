// Evaluation on several threads at once: one parsed tree shared by eight threads, each with its
// own cleanup chain, result and context, and distinct trees parsed, evaluated and destroyed on
// every thread. The hooks here keep all their state in the context of the call, as a host that
// shares one hooks record between threads must. Run under the thread sanitizer too.

#include "support/ParseOrFail.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using LVR = LVRUTLExpression;

constexpr std::size_t kThreads = 8;
constexpr int kRounds = 2000;

// Every operator family, built-ins of each library, a host function that evaluates its argument
// on the calling thread, a subscripted and an indirect name: each thread's own variables flow
// through all of them, so a value that strays from one thread to another changes the text.
constexpr const char* kFormula =
    "format(x * 2 + twice(y) - (x > 3 ? sqrt(x) : -x) ** 2 % 7, 3) . ' ' . "
    "substr(name . '-' . string(x), 1, 6) . ' ' . "
    "sprintf('%.4e', max(x, y, cell[x, 1]) / min(y, 2)) . ' ' . "
    "(strlen(trim('  ' . name)) + index(name, 'e') + (x << 3 | 5 & ~2)) . ' ' . "
    "(name eq 'thread' or x != y) . ' ' . iif(*which, degtodms(y), nint(x / 3)) . ' ' . "
    "parse('a,b,c,d,e,f,g,h', ',', x) . julian_to_date(2451545 + x)";

// A failure on every thread, through the report funnel: the division by zero.
constexpr const char* kFailingFormula = "x + 1 / (x - x)";

// One thread's variables, and the chain its host function evaluates with.
struct ThreadVariables {
    int x;
    double y;
    std::string name;
    LVRUTLExprValue* hostChain = nullptr;
};

LVRUTLExprValue* Variable(void* ctx, const char* name, void**, LVRUTLExprValue** chain) {
    const ThreadVariables& v = *static_cast<ThreadVariables*>(ctx);
    if (std::strcmp(name, "x") == 0)
        return LVR::ExprValueNewInt(v.x, chain);
    if (std::strcmp(name, "y") == 0)
        return LVR::ExprValueNewReal(v.y, chain);
    if (std::strcmp(name, "name") == 0 || std::strcmp(name, "which") == 0)
        return LVR::ExprValueNewString(ZURUnicodeString(v.name.c_str()), chain);
    if (std::strncmp(name, "cell[", 5) == 0)
        return LVR::ExprValueNewString(ZURUnicodeString(name), chain);
    return LVR::ExprValueNewInt(1, chain);
}

bool IsTwice(const char* name) {
    return std::strcmp(name, "twice") == 0;
}

LVRUTLExprValue* Twice(void* ctx, LVRUTL_EXPR* node, void**);

// Shared by every thread; nothing in it changes after start-up.
LVRUTL_EXPR_HOOKS* Hooks() {
    static LVRUTL_EXPR_HOOKS hooks = [] {
        LVRUTL_EXPR_HOOKS h;
        h.VariableNameValidate = [](void*, const char*) { return true; };
        h.ExternalFunctionNameValidate = [](void*, const char* name, int* minArgs, int* maxArgs) {
            *minArgs = 1;
            *maxArgs = 1;
            return IsTwice(name);
        };
        h.VariableEval = &Variable;
        h.ExternalFunctionEval = &Twice;
        return h;
    }();
    return &hooks;
}

LVRUTLExprValue* Twice(void* ctx, LVRUTL_EXPR* node, void**) {
    ThreadVariables& v = *static_cast<ThreadVariables*>(ctx);
    double r = 0.0;
    if (!LVR::ExprEvalReal(Hooks(), ctx, LVR::ExprExternalFunctionGetArg(node, 0), &r,
                           &v.hostChain)) {
        return nullptr;
    }
    return LVR::ExprValueNewReal(2.0 * r, &v.hostChain);
}

ThreadVariables VariablesOf(std::size_t thread) {
    const int x = static_cast<int>(thread);
    return ThreadVariables{x, 0.25 * x + 1.0, x % 2 == 0 ? "thread" : "helper"};
}

LVRUTL_EXPR* Parse(const char* text) {
    ThreadVariables parsing = VariablesOf(0);
    return lvrutltest::ParseOrFail(Hooks(), &parsing, text);
}

std::string Bytes(const ZURUnicodeString& s) {
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

// The text of tree with a thread's variables, evaluated on the calling thread; "failed" when
// the evaluation fails.
std::string TextOf(LVRUTL_EXPR* tree, ThreadVariables& variables, LVRUTLExprValue** chain) {
    ZURUnicodeString text;
    if (!LVR::ExprEvalString(Hooks(), &variables, tree, text, chain))
        return "failed";
    return Bytes(text);
}

// Counts the reports of every thread.
class CountedReports {
public:
    CountedReports() { LVRUTLMessage::SetListener(&Count, this); }
    ~CountedReports() { LVRUTLMessage::SetListener(nullptr, nullptr); }
    CountedReports(const CountedReports&) = delete;
    CountedReports& operator=(const CountedReports&) = delete;

    int count() const { return count_.load(); }

private:
    static void Count(void* context, LVRUTLMessage::LVRMESSAGE_SEVERITY, const ZURUnicodeString&,
                      const ZURUnicodeString&, const ZURUnicodeString&, const ZURUnicodeString&,
                      const ZURUnicodeString&, const ZURUnicodeString&) {
        ++static_cast<CountedReports*>(context)->count_;
    }

    std::atomic<int> count_{0};
};

// Starts work(thread) on kThreads threads that wait for one another, so that they overlap as
// much as they can, and joins them.
void RunTogether(const std::function<void(std::size_t thread)>& work) {
    std::mutex mutex;
    std::condition_variable allReady;
    std::size_t ready = 0;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (++ready == kThreads)
                    allReady.notify_all();
                allReady.wait(lock, [&] { return ready == kThreads; });
            }
            work(t);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

class ExprThreads : public ::testing::Test {
protected:
    ExprThreads() {
        for (std::size_t t = 0; t < kThreads; ++t) {
            ThreadVariables variables = VariablesOf(t);
            LVRUTLExprValue* chain = nullptr;
            expected.push_back(TextOf(shared, variables, &chain));
            LVR::ExprCleanup(&chain);
            LVR::ExprCleanup(&variables.hostChain);
        }
    }
    ~ExprThreads() override {
        LVR::ExprDestroy(Hooks(), nullptr, shared);
        LVR::ExprDestroy(Hooks(), nullptr, failing);
    }

    LVRUTL_EXPR* shared = Parse(kFormula);
    LVRUTL_EXPR* failing = Parse(kFailingFormula);
    std::vector<std::string> expected;  // per thread, evaluated before any thread starts
};

// The reference texts differ from thread to thread, so a value that strays shows.
TEST_F(ExprThreads, ThreadsHaveTheirOwnResults) {
    EXPECT_EQ(expected[1], "3.500 elper- 1.0000e+00 20 true 1.15 b2000-01-02");
    for (std::size_t t = 1; t < kThreads; ++t)
        EXPECT_NE(expected[t], expected[t - 1]);
}

TEST_F(ExprThreads, OneTreeEvaluatesOnEightThreadsAtOnce) {
    CountedReports reports;
    std::vector<int> wrong(kThreads, 0);
    RunTogether([&](std::size_t t) {
        ThreadVariables variables = VariablesOf(t);
        LVRUTLExprValue* chain = nullptr;
        for (int round = 0; round < kRounds; ++round) {
            if (TextOf(shared, variables, &chain) != expected[t])
                ++wrong[t];
            if (TextOf(failing, variables, &chain) != "failed")
                ++wrong[t];
        }
        LVR::ExprCleanup(&chain);
        LVR::ExprCleanup(&variables.hostChain);
    });
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    EXPECT_EQ(reports.count(), static_cast<int>(kThreads) * kRounds)
        << "one report per failed evaluation";
}

// Parsing, dumping and destroying touch the function table and the scanner's helpers; each
// thread does all of it with trees of its own.
TEST_F(ExprThreads, EveryThreadParsesEvaluatesAndDestroysItsOwnTrees) {
    const std::string dump = Bytes(LVR::ExprDump(shared));
    std::vector<int> wrong(kThreads, 0);
    RunTogether([&](std::size_t t) {
        ThreadVariables variables = VariablesOf(t);
        LVRUTLExprValue* chain = nullptr;
        for (int round = 0; round < kRounds / 10; ++round) {
            const char* text = kFormula;
            LVRUTL_EXPR* tree = nullptr;
            const bool parsed = LVR::ExprValidate(Hooks(), &variables, &text, &tree);
            if (!parsed || Bytes(LVR::ExprDump(tree)) != dump ||
                TextOf(tree, variables, &chain) != expected[t]) {
                ++wrong[t];
            }
            LVR::ExprDestroy(Hooks(), &variables, tree);
        }
        LVR::ExprCleanup(&chain);
        LVR::ExprCleanup(&variables.hostChain);
    });
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
