/*
 * Times compiled formula programs, one record at a time, over whole columns and on several
 * threads, beside muparser's bulk mode and a compiled C++ loop. The record, column and thread runs
 * get their program from Ready, which compiles it once, compares it with the C++ loop and keeps it
 * for later calls; the compile runs build their own. Inputs come from ColumnsOf, which keeps one
 * set of columns per size, so that competing runs read the same memory. Results leave as counters,
 * and the table printer finds them by the exact names built in RegisterProgramBenchmarks. The
 * native-code switch is static state of LVRUTLExprProgram, so it has to be set before the compile
 * it is meant for.
 */
#include "ProgramBenchmarks.h"

#include "AllocationCounter.h"
#include "BenchFormulas.h"
#include "BenchHost.h"
#include "BenchRecords.h"
#include "EvalBenchmarks.h"
#include "FigureTable.h"

#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace lvrbench {
namespace {

using LVR = LVRUTLExpression;

constexpr std::size_t kSmall = kBenchRecordCount;
// 4 × 2^20 = 4,194,304 records, the size that SizeName turns into "4M".
constexpr std::size_t kLarge = std::size_t{4} << 20;
constexpr int kThreadCounts[] = {1, 2, 4, 8, 15};

// The columns a, b and c of n records, the benchmark records over and over.
struct Columns {
    std::vector<double> a, b, c;
    // The addresses of the three vectors' data, in the order of the column numbers that the binder
    // hands out: 0 for a, 1 for b, 2 for c. They point into this object's own vectors, so a copy
    // would still refer to the original's data.
    const double* pointers[3];
};

// Builds the columns of a size at its first use and returns the same object from then on. Map
// nodes do not move when other sizes are added, so the references and the data pointers stay
// valid. The map has no lock; ThreadsBenchmark calls this before it starts its workers.
const Columns& ColumnsOf(std::size_t n) {
    static std::map<std::size_t, Columns> made;
    Columns& columns = made[n];
    // A new map entry has empty vectors, so a matching size means that the columns are already
    // filled.
    if (columns.a.size() == n)
        return columns;
    const std::vector<BenchRecord>& records = BenchRecords();
    for (std::size_t i = 0; i < n; ++i) {
        // The index wraps round: with 1,024 records, row 1,030 repeats record 6.
        const BenchRecord& record = records[i % records.size()];
        columns.a.push_back(record.a);
        columns.b.push_back(record.b);
        columns.c.push_back(record.c);
    }
    // Taken only after the last push_back, since a growing vector may move its data.
    columns.pointers[0] = columns.a.data();
    columns.pointers[1] = columns.b.data();
    columns.pointers[2] = columns.c.data();
    return columns;
}

// A formula parsed with the benchmark host, compiled with a, b and c bound to columns 0-2; the
// name stays with the hooks, which Seek points at the benchmark record.
class CompiledFormula {
public:
    explicit CompiledFormula(const BenchFormula& formula) {
        const char* cursor = formula.text;
        if (!LVR::ExprValidate(host_.hooks(), host_.ctx(), &cursor, &tree_)) {
            why_ = "ExprValidate fails";
            return;
        }
        program_ = Compile(&why_);
    }
    ~CompiledFormula() {
        // The program goes before the tree it was compiled from, and the tree before host_, whose
        // hooks and context ExprDestroy needs. Left to the members' own destruction, the program
        // would outlive the tree.
        program_.reset();
        LVR::ExprDestroy(host_.hooks(), host_.ctx(), tree_);
    }
    // The object owns the raw tree_ pointer, so a copy would destroy the same tree twice.
    CompiledFormula(const CompiledFormula&) = delete;
    CompiledFormula& operator=(const CompiledFormula&) = delete;

    // Compiles the kept tree anew at each call and gives the program to the caller; the
    // constructor stores one, while CompileBenchmark makes and drops many. Whether machine code is
    // asked for depends on the static switch at the time of the call.
    std::unique_ptr<LVRUTLExprProgram> Compile(std::string* why) {
        LVRUTL_EXPR_BINDER binder;
        // Matches exact one-letter names: "b" gives column 1, while "name" fails the check for the
        // terminator and stays unbound. The numbers have to follow the order of Columns::pointers
        // and of the record array in RecordBenchmark.
        binder.Column = [](void*, const char* name) {
            for (int k = 0; k < 3; ++k) {
                if (name[0] == "abc"[k] && name[1] == '\0')
                    return k;
            }
            return LVRUTLExprProgram::kNotBound;
        };
        // The cast requires the context to be the BenchHost itself, which is why states are made
        // with ctx() of the same CompiledFormula. The modulo repeats the records as ColumnsOf
        // does, so an unbound field belongs to the same record as the row's a, b and c.
        binder.Seek = [](void* ctx, std::size_t i) {
            static_cast<BenchHost*>(ctx)->SetRecord(&BenchRecords()[i % kBenchRecordCount]);
        };
        return LVRUTLExprProgram::Compile(host_.hooks(), host_.ctx(), tree_, binder, why);
    }

    const LVRUTLExprProgram* program() const { return program_.get(); }
    void* ctx() { return host_.ctx(); }
    const std::string& why() const { return why_; }

private:
    BenchHost host_;
    LVRUTL_EXPR* tree_ = nullptr;
    std::unique_ptr<LVRUTLExprProgram> program_;
    std::string why_;
};

// The tolerance is relative for large values and absolute below 1: 1e-9 for a wanted 1000, 1e-12
// for a wanted 0.001. A NaN on either side makes the comparison false and counts as a difference.
bool Close(double got, double want) {
    return std::fabs(got - want) <= 1e-12 * std::fmax(1.0, std::fabs(want));
}

// The program's column path against the compiled loop on the benchmark records.
bool AgreesWithCompiled(const BenchFormula& formula, const LVRUTLExprProgram& program, void* ctx,
                        std::string* why) {
    const Columns& columns = ColumnsOf(kSmall);
    std::vector<double> got(kSmall);
    std::vector<double> want(kSmall);
    LVRUTLExprProgramState state(program, ctx);
    if (program.EvalColumns(state, columns.pointers, kSmall, got.data(), nullptr) != 0) {
        *why = "an evaluation fails";
        return false;
    }
    // Called without a null check: Ready turns text formulas away before it gets here.
    formula.compiledColumns(columns.a.data(), columns.b.data(), columns.c.data(), kSmall,
                            want.data());
    for (std::size_t i = 0; i < kSmall; ++i) {
        if (!Close(got[i], want[i])) {
            *why = "record " + std::to_string(i) + " differs from the compiled formula";
            return false;
        }
    }
    return true;
}

// Sets the counters of a run that evaluated records records per iteration.
void Count(benchmark::State& state, std::size_t records, std::uint64_t allocations) {
    const double evaluations =
        static_cast<double>(state.iterations()) * static_cast<double>(records);
    // The rate is evaluations per second, and kInvert turns it into seconds per evaluation: 1,000
    // iterations of 1,024 records in 0.01024 s give 1e-8, which the table shows as 10.00 ns.
    state.counters[kPerRecordCounter] =
        benchmark::Counter(evaluations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // A plain number, not a rate: the allocations of the whole run divided by its evaluations.
    state.counters[kAllocationsCounter] = static_cast<double>(allocations) / evaluations;
}

// Skips a text formula, which a program reads only as a real, and a formula that fails its
// checks; otherwise the ready program, as machine code where the build has it unless native is
// false.
CompiledFormula* Ready(benchmark::State& state, const BenchFormula& formula, bool native = true) {
    // Google Benchmark may call a benchmark function several times while it settles the iteration
    // count, so the program is kept across calls. The key holds the formula's address, and native
    // separates the two kinds of program for one formula.
    static std::map<std::pair<const BenchFormula*, bool>, std::unique_ptr<CompiledFormula>>
        compiled;
    if (formula.IsText()) {
        state.SkipWithError("a text formula: programs compute reals");
        return nullptr;
    }
    std::unique_ptr<CompiledFormula>& entry = compiled[{&formula, native}];
    if (entry == nullptr) {
        // The switch must be set before the constructor, which is where the program is compiled.
        // It is turned on again straight after, so that an executor-only request does not carry
        // over to the next formula.
        LVRUTLExprProgram::SetNativeCode(native);
        entry = std::make_unique<CompiledFormula>(formula);
        LVRUTLExprProgram::SetNativeCode(true);
        std::string why;
        // Without a program the second test is not run and why stays empty, so the joined text
        // below is then the compile error alone.
        if (entry->program() == nullptr ||
            !AgreesWithCompiled(formula, *entry->program(), entry->ctx(), &why)) {
            state.SkipWithError((entry->why() + why).c_str());
            // An emptied entry makes the next call compile and check again, so a failing formula
            // is skipped each time instead of being handed out.
            entry.reset();
            return nullptr;
        }
    }
    return entry.get();
}

// Evaluates the small set record by record, so the time includes gathering a, b and c from the
// columns into an array, as well as the call itself.
void RecordBenchmark(benchmark::State& state, const BenchFormula& formula, bool native) {
    CompiledFormula* compiled = Ready(state, formula, native);
    if (compiled == nullptr)
        return;
    const LVRUTLExprProgram& program = *compiled->program();
    // Made once before the loop and reused, so its construction is neither timed nor counted as
    // allocations.
    LVRUTLExprProgramState programState(program, compiled->ctx());
    const Columns& columns = ColumnsOf(kSmall);
    double sum = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        double total = 0.0;
        for (std::size_t i = 0; i < kSmall; ++i) {
            const double record[3] = {columns.a[i], columns.b[i], columns.c[i]};
            double value = 0.0;
            if (!program.EvalRecord(programState, record, &value))
                state.SkipWithError("an evaluation failed");
            total += value;
        }
        // The sum passed to DoNotOptimize after the loop keeps every result in use, so the
        // compiler cannot drop the evaluations.
        sum += total;
        allocations += AllocationCount() - before;
    }
    benchmark::DoNotOptimize(sum);
    Count(state, kSmall, allocations);
}

void ColumnsBenchmark(benchmark::State& state, const BenchFormula& formula, std::size_t n) {
    CompiledFormula* compiled = Ready(state, formula);
    if (compiled == nullptr)
        return;
    const LVRUTLExprProgram& program = *compiled->program();
    LVRUTLExprProgramState programState(program, compiled->ctx());
    const Columns& columns = ColumnsOf(n);
    // The vector writes zeros to all its elements, so the output pages are already touched when
    // timing starts.
    std::vector<double> out(n);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        if (program.EvalColumns(programState, columns.pointers, n, out.data(), nullptr) != 0)
            state.SkipWithError("an evaluation failed");
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, n, allocations);
}

void MuparserBulkBenchmark(benchmark::State& state, const BenchFormula& formula, std::size_t n) {
    const Columns& columns = ColumnsOf(n);
    std::vector<double> out(n);
    std::string why;
    if (formula.muparser == nullptr) {
        state.SkipWithError("muparser has no text values");
        return;
    }
    const char* text = formula.muparser;
    // This untimed call makes MuparserBulk build and keep the parser for this text and column a,
    // and shows whether the formula can be read. The timed calls then find that parser and only
    // evaluate, because ColumnsOf returns the same addresses each time.
    if (!MuparserBulk(text, columns.a.data(), columns.b.data(), columns.c.data(), n, out.data(),
                      &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        MuparserBulk(text, columns.a.data(), columns.b.data(), columns.c.data(), n, out.data(),
                     &why);
        benchmark::DoNotOptimize(out.data());
    }
    // Allocations are not counted here, so the 0 is no measurement; the table prints these rows
    // without an allocation figure.
    Count(state, n, 0);
}

void CompiledColumnsBenchmark(benchmark::State& state, const BenchFormula& formula, std::size_t n) {
    if (formula.compiledColumns == nullptr) {
        state.SkipWithError("a text formula");
        return;
    }
    const Columns& columns = ColumnsOf(n);
    std::vector<double> out(n);
    for (auto _ : state) {
        formula.compiledColumns(columns.a.data(), columns.b.data(), columns.c.data(), n,
                                out.data());
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, n, 0);
}

// Compiling a parsed tree, into machine code where the build has it or for the record executor
// alone; the programs are released outside the clock readings.
void CompileBenchmark(benchmark::State& state, const BenchFormula& formula, bool native) {
    // A fresh object, not one from Ready: it supplies the parsed tree and shows that it compiles.
    // Its own program is made before the switch is set below and is not timed.
    CompiledFormula compiled(formula);
    LVRUTLExprProgram::SetNativeCode(native);
    if (compiled.program() == nullptr) {
        state.SkipWithError(compiled.why().c_str());
        return;
    }
    // Many compiles per clock pair keep the cost of reading the clock small beside the work
    // measured.
    constexpr std::size_t kBatch = 32;
    std::vector<std::unique_ptr<LVRUTLExprProgram>> programs(kBatch);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (std::unique_ptr<LVRUTLExprProgram>& program : programs)
            program = compiled.Compile(nullptr);
        const auto stop = std::chrono::steady_clock::now();
        for (std::unique_ptr<LVRUTLExprProgram>& program : programs)
            program.reset();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    LVRUTLExprProgram::SetNativeCode(true);
    // Each iteration compiles 32 programs, so the inverted rate is seconds per program: 64 µs per
    // iteration gives 2 µs. The counter is the one the parse column reads, which lets the table
    // divide compile by parse.
    state.counters[kPerParseCounter] = benchmark::Counter(
        static_cast<double>(kBatch),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The column path over 4 M records split between threads threads that the host starts, each
// with its own state; the clock runs from the start of the first to the end of the last.
void ThreadsBenchmark(benchmark::State& state, const BenchFormula& formula, int threads) {
    CompiledFormula* compiled = Ready(state, formula);
    if (compiled == nullptr)
        return;
    const LVRUTLExprProgram& program = *compiled->program();
    const Columns& columns = ColumnsOf(kLarge);
    std::vector<double> out(kLarge);
    const auto count = static_cast<std::size_t>(threads);
    // One state per worker, made before timing, since an evaluation writes to its state while the
    // program itself is shared as const.
    std::vector<std::unique_ptr<LVRUTLExprProgramState>> states;
    for (std::size_t t = 0; t < count; ++t)
        states.push_back(std::make_unique<LVRUTLExprProgramState>(program, compiled->ctx()));
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < count; ++t) {
            // t is captured by value because the loop changes it while workers run. The rest is
            // captured by reference, which holds because the workers are joined before any of it
            // goes out of scope.
            workers.emplace_back([&, t] {
                // Each slice ends where the next begins, so there is no gap or overlap even when
                // the division leaves a remainder: with 15 threads the first covers 0 to 279,620
                // and the last 3,914,683 to 4,194,304, one record more.
                const std::size_t first = kLarge * t / count;
                const std::size_t last = kLarge * (t + 1) / count;
                const double* slice[3] = {columns.pointers[0] + first, columns.pointers[1] + first,
                                          columns.pointers[2] + first};
                program.EvalColumns(*states[t], slice, last - first, out.data() + first, nullptr);
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, kLarge, 0);
}

// Part of the benchmark names: the table looks up "columns/1024" and "columns/4M" literally, so a
// change of either size or of this text must be made there too.
std::string SizeName(std::size_t n) {
    return n == kLarge ? "4M" : std::to_string(n);
}

}  // namespace

// The lambdas keep a reference to each formula and run long after this function returns, so
// BenchFormulas() has to keep its elements in place until the benchmarks have run.
void RegisterProgramBenchmarks() {
    AddTablePrinter(PrintProgramTable);
    for (const BenchFormula& formula : BenchFormulas()) {
        const std::string id = formula.id;
        for (const bool native : {true, false}) {
            benchmark::RegisterBenchmark(
                ("program/" + id + (native ? "/compile" : "/compile-executor")).c_str(),
                [&formula, native](benchmark::State& state) {
                    CompileBenchmark(state, formula, native);
                })
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
        for (const bool native : {true, false}) {
            benchmark::RegisterBenchmark(
                ("program/" + id + (native ? "/record" : "/record-executor")).c_str(),
                [&formula, native](benchmark::State& state) {
                    RecordBenchmark(state, formula, native);
                })
                ->Unit(benchmark::kMicrosecond);
        }
        for (const std::size_t n : {kSmall, kLarge}) {
            const std::string size = SizeName(n);
            benchmark::RegisterBenchmark(
                ("program/" + id + "/columns/" + size).c_str(),
                [&formula, n](benchmark::State& state) { ColumnsBenchmark(state, formula, n); })
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("program/" + id + "/muparser-bulk/" + size).c_str(),
                                         [&formula, n](benchmark::State& state) {
                                             MuparserBulkBenchmark(state, formula, n);
                                         })
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("program/" + id + "/cxx-columns/" + size).c_str(),
                                         [&formula, n](benchmark::State& state) {
                                             CompiledColumnsBenchmark(state, formula, n);
                                         })
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const BenchFormula& formula : BenchFormulas()) {
        // strcmp gives 0 on a match, so only E2 and L1 pass. PrintThreads has the same two ids and
        // the same thread counts written out.
        if (std::strcmp(formula.id, "E2") != 0 && std::strcmp(formula.id, "L1") != 0)
            continue;
        for (const int threads : kThreadCounts) {
            benchmark::RegisterBenchmark(
                ("program/threads/" + std::string(formula.id) + "/" + std::to_string(threads))
                    .c_str(),
                [&formula, threads](benchmark::State& state) {
                    ThreadsBenchmark(state, formula, threads);
                })
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace lvrbench
