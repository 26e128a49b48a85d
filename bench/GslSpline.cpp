// GSL's natural cubic spline as the peer of the spline benchmarks; linked into the benchmark
// program only.
#include "AllocationCounter.h"
#include "NumericBenchmarks.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

namespace lvrbench {
namespace {

// One spline and one accelerator for the points' count, as a host keeps them.
class GslSpline {
public:
    explicit GslSpline(std::size_t count)
        : spline_(gsl_spline_alloc(gsl_interp_cspline, count)),
          accelerator_(gsl_interp_accel_alloc()) {
        // GSL's default handler aborts the program on an error. With it off, gsl_spline_init
        // returns a status that Build can test. The setting holds for the whole process.
        gsl_set_error_handler_off();
    }
    // The object owns two raw GSL pointers; a copy would free them twice.
    GslSpline(const GslSpline&) = delete;
    GslSpline& operator=(const GslSpline&) = delete;
    ~GslSpline() {
        gsl_interp_accel_free(accelerator_);
        gsl_spline_free(spline_);
    }

    bool Build(const SplineData& data) {
        // The accelerator remembers the interval of the last lookup, which belongs to the previous
        // data. The number of points must equal the count given to the constructor.
        gsl_interp_accel_reset(accelerator_);
        return gsl_spline_init(spline_, data.x.data(), data.y.data(), data.x.size()) == GSL_SUCCESS;
    }
    // Although const, a lookup updates the accelerator, so one object must not be shared between
    // threads.
    double Value(double v) const { return gsl_spline_eval(spline_, v, accelerator_); }

private:
    gsl_spline* spline_;
    gsl_interp_accel* accelerator_;
};

}  // namespace

void GslSplineBuildBenchmark(benchmark::State& state, const SplineData& data) {
    GslSpline spline(data.x.size());
    // Read after the constructor, so that the spline's own allocation is not counted as part of a
    // build.
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        if (!spline.Build(data)) {
            state.SkipWithError("gsl_spline_init fails");
            return;
        }
        // Makes the compiler treat the built coefficients as used, so the writes can't be dropped.
        benchmark::ClobberMemory();
    }
    SetBuildCounters(state, static_cast<double>(AllocationCount() - before));
}

void GslSplineQueryBenchmark(benchmark::State& state, const SplineData& data) {
    GslSpline spline(data.x.size());
    // Built once before the loop, so that only lookups are timed.
    if (!spline.Build(data)) {
        state.SkipWithError("gsl_spline_init fails");
        return;
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (double v : data.queries) {
            sum += spline.Value(v);
        }
        benchmark::DoNotOptimize(sum);
    }
    SetQueryCounters(state, data);
}

bool GslSplineValues(const SplineData& data, std::vector<double>* values) {
    GslSpline spline(data.x.size());
    if (!spline.Build(data)) {
        return false;
    }
    // Cleared only after a successful build; on failure the caller's vector is unchanged. The
    // values follow the order of the queries.
    values->clear();
    for (double v : data.queries) {
        values->push_back(spline.Value(v));
    }
    return true;
}

}  // namespace lvrbench
