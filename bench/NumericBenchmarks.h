// The numeric family: building the cubic spline and querying it at random positions
// (numeric/spline_build/<points>/<engine>, numeric/spline_query/<points>/<engine>), this library
// beside GSL's natural cubic spline, and the interval list's linear FindIndex
// (numeric/find_index/<intervals>). Before timing, the engines' values are compared at the query
// positions; a benchmark that cannot run is skipped with the reason. Run on the main thread.
#pragma once

#include <benchmark/benchmark.h>

#include <ostream>
#include <vector>

namespace lvrbench {

class FigureTable;

// Counters that the benchmarks set and the figure table reads.
constexpr const char* kPerBuildCounter = "per_build";  // seconds per spline built
constexpr const char* kBuildAllocationsCounter = "allocs/build";
constexpr const char* kPerQueryCounter = "per_query";        // seconds per value
constexpr const char* kPerIntervalCounter = "per_interval";  // seconds per interval scanned

// Sample points of a spline and the positions at which it is queried, all inside the range.
struct SplineData {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> queries;
};

// The peer's side, in GslSpline.cpp, or GslAbsent.cpp which skips with the reason. Each builds
// and queries GSL's spline as a host would: one gsl_spline and one accelerator, reused.
void GslSplineBuildBenchmark(benchmark::State& state, const SplineData& data);
void GslSplineQueryBenchmark(benchmark::State& state, const SplineData& data);
// The values GSL's spline gives at data.queries; false when GSL is absent.
bool GslSplineValues(const SplineData& data, std::vector<double>* values);

// Sets the counters of a build or query benchmark from its iterations.
void SetBuildCounters(benchmark::State& state, double allocations);
void SetQueryCounters(benchmark::State& state, const SplineData& data);

// Registers the benchmarks and their table printer.
void RegisterNumericBenchmarks();
void PrintNumericTable(const FigureTable& table, std::ostream& out);

}  // namespace lvrbench
