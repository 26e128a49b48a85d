// Built in place of GslSpline.cpp when the configure step found no GSL.
#include "NumericBenchmarks.h"

namespace lvrbench {
namespace {

constexpr const char* kWhy = "GSL was not found at configure time (Debian: libgsl-dev)";

}  // namespace

void GslSplineBuildBenchmark(benchmark::State& state, const SplineData&) {
    state.SkipWithError(kWhy);
}

void GslSplineQueryBenchmark(benchmark::State& state, const SplineData&) {
    state.SkipWithError(kWhy);
}

bool GslSplineValues(const SplineData&, std::vector<double>*) {
    return false;
}

}  // namespace lvrbench
