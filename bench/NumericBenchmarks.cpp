/*
 * Times the building and querying of cubic splines and the interval list's FindIndex. The spline
 * runs share fixed point sets, compare this library's values with GSL's before the timed loop and
 * skip with the reason when they differ. An iteration is one build or one pass over all the query
 * values, and the counters set after the loop turn the elapsed time into seconds per build, per
 * value or per interval scanned.
 */
#include "NumericBenchmarks.h"

#include "AllocationCounter.h"
#include "FigureTable.h"
#include "LVRUTLCommon/numeric/LVRUTLCubicSpline.h"
#include "LVRUTLCommon/numeric/LVRUTLIntervalList.h"

#include <cmath>
#include <random>
#include <string>

namespace lvrbench {
namespace {

// Random query positions per pass: enough that the pass, not the clock, is measured.
constexpr std::size_t kQueryCount = 4096;

// A smooth curve at gaps from 0.5 to 1.5 drawn by a fixed generator, queried at positions drawn
// uniformly inside the range.
SplineData MakeSplineData(std::size_t points) {
    // The point count is the seed, so a given size gets the same points and queries in every run
    // of the program.
    std::mt19937_64 generator(points);
    std::uniform_real_distribution<double> gap(0.5, 1.5);
    SplineData data;
    double x = 0.0;
    for (std::size_t i = 0; i < points; ++i) {
        // The position is stored before the gap is added: the first point lies at 0 and each later
        // one at least 0.5 further, so x is strictly increasing.
        data.x.push_back(x);
        data.y.push_back(3.0 + std::sin(0.05 * x) + 0.25 * std::cos(0.7 * x));
        x += gap(generator);
    }
    // The outermost points bound the queries, so no lookup extrapolates; front and back need at
    // least one point.
    std::uniform_real_distribution<double> inside(data.x.front(), data.x.back());
    for (std::size_t i = 0; i < kQueryCount; ++i) {
        data.queries.push_back(inside(generator));
    }
    return data;
}

const SplineData& SplineDataOf(std::size_t points) {
    // Both sets are made on the first call, whichever size it asks for, and live until the program
    // ends, so the references stay valid. Any size other than 1000 gets the large set.
    static const SplineData small = MakeSplineData(1000);
    static const SplineData large = MakeSplineData(100000);
    return points == 1000 ? small : large;
}

// Why this library's spline cannot be timed, or empty: it must agree with GSL's at every query
// position (when GSL is there).
std::string DisagreementWithGsl(const LVRUTLCubicSpline& spline, const SplineData& data) {
    if (!spline.isValid()) {
        return "the spline refuses the points";
    }
    std::vector<double> reference;
    if (!GslSplineValues(data, &reference)) {
        // Without GSL there is nothing to compare with, so the spline is still timed.
        return std::string();
    }
    for (std::size_t i = 0; i < data.queries.size(); ++i) {
        const double got = spline[data.queries[i]];
        // The tolerance is relative: for a reference of 3.0 a difference up to 3e-9 passes. The
        // negated form also catches NaN, for which the comparison is false.
        if (!(std::fabs(got - reference[i]) <= 1e-9 * std::fabs(reference[i]))) {
            return "at " + std::to_string(data.queries[i]) + " the spline gives " +
                   std::to_string(got) + ", GSL " + std::to_string(reference[i]);
        }
    }
    return std::string();
}

void SplineBuildBenchmark(benchmark::State& state, std::size_t points) {
    const SplineData& data = SplineDataOf(points);
    // This same object is checked and then refilled in the loop, so the time and the allocations
    // are those of a rebuild, not of a first construction.
    LVRUTLCubicSpline spline(data.x, data.y);
    const std::string why = DisagreementWithGsl(spline, data);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        spline.setPoints(data.x, data.y);
        benchmark::ClobberMemory();
    }
    // The difference covers the whole loop and is divided by the iterations later: 2000
    // allocations over 500 builds are reported as 4.
    SetBuildCounters(state, static_cast<double>(AllocationCount() - before));
}

void SplineQueryBenchmark(benchmark::State& state, std::size_t points) {
    const SplineData& data = SplineDataOf(points);
    const LVRUTLCubicSpline spline(data.x, data.y);
    const std::string why = DisagreementWithGsl(spline, data);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (double v : data.queries) {
            sum += spline[v];
        }
        // Keeps the sum observable; otherwise the compiler could drop the lookups.
        benchmark::DoNotOptimize(sum);
    }
    SetQueryCounters(state, data);
}

// Unit intervals (0, 1), (1, 2), ... queried at random values inside them: on average half the
// list is scanned.
void FindIndexBenchmark(benchmark::State& state, int intervals) {
    LVRUTLIntervalList list;
    list.CreateFromIntervalCount(0.0, intervals, intervals);
    std::mt19937_64 generator(static_cast<unsigned>(intervals));
    std::uniform_real_distribution<double> inside(0.0, intervals);
    std::vector<double> values;
    double scanned = 0.0;
    for (std::size_t i = 0; i < kQueryCount; ++i) {
        values.push_back(inside(generator));
        // A linear scan that ends at index i has looked at i + 1 intervals: 3.5 lies in the
        // interval at index 3 and adds 4. This untimed pass gives the total that one timed pass
        // scans.
        scanned += static_cast<double>(list.FindIndex(values.back(), false) + 1);
    }
    for (auto _ : state) {
        unsigned long long sum = 0;
        for (double v : values) {
            sum += list.FindIndex(v, false);
        }
        benchmark::DoNotOptimize(sum);
    }
    const double passes = static_cast<double>(state.iterations());
    // A rate divides the count by the elapsed time, and the inversion makes it seconds per item:
    // 1000 passes of 4096 values in 0.008192 s give 2e-9.
    state.counters[kPerQueryCounter] =
        benchmark::Counter(passes * static_cast<double>(values.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // With 10 intervals a query scans 5.5 of them on average, so this figure comes out near the
    // per-query one divided by 5.5.
    state.counters[kPerIntervalCounter] = benchmark::Counter(
        passes * scanned, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Call it after the timed loop, when the iteration count is final; allocations is the total over
// all builds.
void SetBuildCounters(benchmark::State& state, double allocations) {
    const double builds = static_cast<double>(state.iterations());
    state.counters[kPerBuildCounter] =
        benchmark::Counter(builds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters[kBuildAllocationsCounter] = allocations / builds;
}

void SetQueryCounters(benchmark::State& state, const SplineData& data) {
    state.counters[kPerQueryCounter] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(data.queries.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RegisterNumericBenchmarks() {
    AddTablePrinter(PrintNumericTable);
    // The sizes have to match those that SplineDataOf knows and those that the table printer
    // spells into its run names.
    for (std::size_t points : {std::size_t{1000}, std::size_t{100000}}) {
        const std::string size = std::to_string(points);
        // points is captured by value, because the function runs long after this loop has ended.
        benchmark::RegisterBenchmark(
            ("numeric/spline_build/" + size + "/lvrutl").c_str(),
            [points](benchmark::State& state) { SplineBuildBenchmark(state, points); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("numeric/spline_build/" + size + "/gsl").c_str(),
                                     [points](benchmark::State& state) {
                                         GslSplineBuildBenchmark(state, SplineDataOf(points));
                                     })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(
            ("numeric/spline_query/" + size + "/lvrutl").c_str(),
            [points](benchmark::State& state) { SplineQueryBenchmark(state, points); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("numeric/spline_query/" + size + "/gsl").c_str(),
                                     [points](benchmark::State& state) {
                                         GslSplineQueryBenchmark(state, SplineDataOf(points));
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
    for (int intervals : {10, 100, 1000}) {
        benchmark::RegisterBenchmark(
            ("numeric/find_index/" + std::to_string(intervals)).c_str(),
            [intervals](benchmark::State& state) { FindIndexBenchmark(state, intervals); })
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace lvrbench
