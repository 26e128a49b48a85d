/*
 * Registers and runs two kinds of benchmark for each formula: one that times parsing, and one per
 * engine that times evaluation over the shared records. An evaluation run first prepares its
 * engine and compares every record's result with the compiled formula, and only then enters the
 * timed loop. Times and allocation counts leave through named counters, which the table printer
 * registered here reads after the runs.
 */
#include "EvalBenchmarks.h"

#include "AllocationCounter.h"
#include "BenchEngine.h"
#include "BenchHost.h"
#include "FigureTable.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

namespace lvrbench {
namespace {

using LVR = LVRUTLExpression;

// Trees parsed between two clock readings; the clock's own cost then hardly counts.
constexpr std::size_t kParseBatch = 32;

// Without a precision argument to_chars writes the shortest digits that read back as the same
// double, so two results that differ only slightly still look different in the error message. 32
// characters hold any such text.
std::string RealText(double value) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

std::string ResultText(const BenchResult& result, bool isText) {
    return isText ? "\"" + std::string(result.text) + "\"" : RealText(result.real);
}

// Text must match exactly. Reals get a tolerance that is relative above 1 and absolute below it: a
// wanted 1000 allows a difference of 1e-9, a wanted 0.001 allows 1e-12. A NaN on either side makes
// the comparison false.
bool SameResult(const BenchResult& got, const BenchResult& want, bool isText) {
    if (isText) {
        return got.text == want.text;
    }
    // The engines may group the same arithmetic differently.
    return std::fabs(got.real - want.real) <= 1e-12 * std::fmax(1.0, std::fabs(want.real));
}

// Evaluates every record on engine and on the compiled formula; this pass is also the warm-up.
bool AgreesWithCompiled(BenchEngine& engine, const BenchFormula& formula, std::string* why) {
    std::unique_ptr<BenchEngine> compiled = MakeCompiledEngine();
    // The result can be ignored because the compiled engine's Prepare has no failing path.
    compiled->Prepare(formula, why);
    const std::vector<BenchRecord>& records = BenchRecords();
    for (std::size_t i = 0; i < records.size(); ++i) {
        BenchResult got;
        if (!engine.Evaluate(records[i], &got)) {
            *why = "the evaluation fails on record " + std::to_string(i);
            return false;
        }
        BenchResult want;
        compiled->Evaluate(records[i], &want);
        if (!SameResult(got, want, formula.IsText())) {
            *why = "record " + std::to_string(i) + " gives " + ResultText(got, formula.IsText()) +
                   ", the compiled formula " + ResultText(want, formula.IsText());
            return false;
        }
    }
    return true;
}

void EvalBenchmark(benchmark::State& state, const BenchFormula& formula, const EngineKind& kind) {
    std::unique_ptr<BenchEngine> engine = kind.make();
    std::string why;
    // Prepare has to come first, since the check already evaluates; whichever step fails leaves
    // its reason in why.
    if (!engine->Prepare(formula, &why) || !AgreesWithCompiled(*engine, formula, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    double sum = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        if (!engine->EvaluateAll(BenchRecords(), &sum)) {
            state.SkipWithError("an evaluation failed");
            break;
        }
        allocations += AllocationCount() - before;
    }
    benchmark::DoNotOptimize(sum);
    // One iteration covers all the records. Rate plus invert turns the count into seconds per
    // record: 1000 evaluations in 2 ms are reported as 2 µs.
    const double evaluations =
        static_cast<double>(state.iterations()) * static_cast<double>(kBenchRecordCount);
    state.counters[kPerRecordCounter] =
        benchmark::Counter(evaluations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters[kAllocationsCounter] = static_cast<double>(allocations) / evaluations;
}

// Only ExprValidate is timed; the trees are destroyed outside the clock readings.
void ParseBenchmark(benchmark::State& state, const BenchFormula& formula) {
    BenchHost host;
    std::array<LVRUTL_EXPR*, kParseBatch> trees{};
    for (auto _ : state) {
        bool parsed = true;
        const auto start = std::chrono::steady_clock::now();
        for (LVRUTL_EXPR*& tree : trees) {
            const char* cursor = formula.text;
            // The call stands left of && so that every tree is still parsed after a failure, while
            // one failure keeps parsed false. The cursor starts afresh each time because
            // ExprValidate gets its address.
            parsed = LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree) && parsed;
        }
        const auto stop = std::chrono::steady_clock::now();
        for (LVRUTL_EXPR*& tree : trees) {
            LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
            tree = nullptr;
        }
        if (!parsed) {
            state.SkipWithError("ExprValidate fails");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    // The batch size is scaled by the iterations, divided by the manual time and inverted: 32
    // parses in 64 µs give 2 µs per parse.
    state.counters[kPerParseCounter] = benchmark::Counter(
        static_cast<double>(kParseBatch),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

void RegisterEvalBenchmarks() {
    AddTablePrinter(PrintEvalTable);
    // The lambdas hold references to the formula and the engine kind, so both lists must outlive
    // the benchmark run.
    for (const BenchFormula& formula : BenchFormulas()) {
        benchmark::RegisterBenchmark(
            ("parse/" + std::string(formula.id)).c_str(),
            [&formula](benchmark::State& state) { ParseBenchmark(state, formula); })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        for (const EngineKind& kind : EngineKinds()) {
            const std::string name = "eval/" + std::string(formula.id) + "/" + kind.name;
            benchmark::RegisterBenchmark(name.c_str(), [&formula, &kind](benchmark::State& state) {
                EvalBenchmark(state, formula, kind);
            })->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace lvrbench
