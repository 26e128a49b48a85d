// The spline against an independent natural cubic spline, GSL's cspline, on unevenly spaced
// points.
#include "LVRUTLCommon/numeric/LVRUTLCubicSpline.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// GSL's natural cubic spline through the points, owned for the test's length.
class GslSpline {
public:
    GslSpline(const std::vector<double>& x, const std::vector<double>& y)
        : spline_(gsl_spline_alloc(gsl_interp_cspline, x.size())),
          accelerator_(gsl_interp_accel_alloc()) {
        gsl_set_error_handler_off();
        gsl_spline_init(spline_, x.data(), y.data(), x.size());
    }
    GslSpline(const GslSpline&) = delete;
    GslSpline& operator=(const GslSpline&) = delete;
    ~GslSpline() {
        gsl_interp_accel_free(accelerator_);
        gsl_spline_free(spline_);
    }

    double Value(double v) const { return gsl_spline_eval(spline_, v, accelerator_); }
    double Slope(double v) const { return gsl_spline_eval_deriv(spline_, v, accelerator_); }
    double SecondDerivative(double v) const {
        return gsl_spline_eval_deriv2(spline_, v, accelerator_);
    }

private:
    gsl_spline* spline_;
    gsl_interp_accel* accelerator_;
};

struct Samples {
    std::vector<double> x;
    std::vector<double> y;
};

// A density-like curve, between 1.5 and 4.5, at gaps from 0.02 to 1.5 drawn at random.
Samples UnevenSamples(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> gap(0.02, 1.5);
    Samples samples;
    double x = -3.7;
    for (std::size_t i = 0; i < count; ++i) {
        samples.x.push_back(x);
        samples.y.push_back(3.0 + std::sin(1.3 * x) + 0.5 * std::cos(0.4 * x));
        x += gap(generator);
    }
    return samples;
}

// The slope that the spline continues with to the left: y0 - S(x0 - 1).
double LeftSlope(const LVRUTLCubicSpline& spline, const Samples& s) {
    return s.y.front() - spline[s.x.front() - 1.0];
}

double RightSlope(const LVRUTLCubicSpline& spline, const Samples& s) {
    return spline[s.x.back() + 1.0] - s.y.back();
}

TEST(LVRUTLCubicSplineReference, AgreesWithGslInsideTheRange) {
    for (std::size_t count : {8u, 50u, 500u}) {
        SCOPED_TRACE(count);
        const Samples s = UnevenSamples(count, static_cast<unsigned>(count));
        const LVRUTLCubicSpline spline(s.x, s.y);
        const GslSpline reference(s.x, s.y);
        std::mt19937 generator(7);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            std::uniform_real_distribution<double> inside(s.x[i], s.x[i + 1]);
            for (double v : {s.x[i], 0.5 * (s.x[i] + s.x[i + 1]), inside(generator),
                             inside(generator), std::nextafter(s.x[i + 1], s.x[i])}) {
                const double expected = reference.Value(v);
                EXPECT_NEAR(spline[v], expected, 1e-9 * std::fabs(expected)) << "at " << v;
            }
        }
        EXPECT_EQ(spline[s.x.back()], s.y.back());
    }
}

// The end slopes are (S(x0 + e) - y0) / e with e = h 2^-12: on the first segment S'' = 0 at x0
// and S''' = M1 / h, so the estimate exceeds S'(x0) by M1 e^2 / (6 h), up to rounding (and
// likewise at the right end).
TEST(LVRUTLCubicSplineReference, EndSlopesWithinTheirEstimatesError) {
    for (std::size_t count : {8u, 50u, 500u}) {
        SCOPED_TRACE(count);
        const Samples s = UnevenSamples(count, static_cast<unsigned>(count));
        const LVRUTLCubicSpline spline(s.x, s.y);
        const GslSpline reference(s.x, s.y);
        const std::size_t last = count - 1;
        const double rounding = 1e-9;
        const double hLeft = s.x[1] - s.x[0];
        const double eLeft = hLeft / 4096.0;
        const double leftError =
            std::fabs(reference.SecondDerivative(s.x[1])) * eLeft * eLeft / (6.0 * hLeft);
        EXPECT_NEAR(LeftSlope(spline, s), reference.Slope(s.x[0]), leftError + rounding);
        const double hRight = s.x[last] - s.x[last - 1];
        const double eRight = hRight / 4096.0;
        const double rightError =
            std::fabs(reference.SecondDerivative(s.x[last - 1])) * eRight * eRight / (6.0 * hRight);
        EXPECT_NEAR(RightSlope(spline, s), reference.Slope(s.x[last]), rightError + rounding);
    }
}

}  // namespace
