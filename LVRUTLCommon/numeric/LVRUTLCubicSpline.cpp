#include "LVRUTLCommon/numeric/LVRUTLCubicSpline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// The end slopes are measured over this fraction of the end segments (2^-12).
constexpr double kSlopeStepFraction = 0.000244140625;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Whether no value is a NaN or an infinity; one comparison per value and no branch, so that the
// check costs little beside the elimination.
bool AllFinite(const std::vector<double>& values) {
    bool finite = true;
    for (double v : values) {
        finite &= std::fabs(v) <= std::numeric_limits<double>::max();
    }
    return finite;
}

// Strictly ascending between two finite ends means finite throughout (a NaN fails every
// comparison).
bool FiniteAndStrictlyAscending(const std::vector<double>& values) {
    bool ascending = std::isfinite(values.front()) && std::isfinite(values.back());
    for (std::size_t i = 1; i < values.size(); ++i) {
        ascending &= values[i - 1] < values[i];
    }
    return ascending;
}

bool WithinLimits(const std::vector<double>& x, const std::vector<double>& y) {
    return x.size() == y.size() && x.size() >= 2 && x.size() <= static_cast<std::size_t>(INT_MAX) &&
           FiniteAndStrictlyAscending(x) && AllFinite(y);
}

// The number of the n (at least 1) ascending values below v, by a binary search that halves the
// range with a conditional move instead of a branch: a random v would mispredict every other
// branch. A NaN v is below nothing and counts none.
std::size_t CountBelow(const double* values, std::size_t n, double v) {
    const double* base = values;
    while (n > 1) {
        const std::size_t half = n / 2;
        base = base[half] < v ? base + half : base;
        n -= half;
    }
    return static_cast<std::size_t>(base - values) + (*base < v ? 1 : 0);
}

// The cubic of the segment that ends at point i, at v, with the abscissae (v among them) taken
// times scale and m the second derivatives in that scale.
double Interpolate(const double* x, const double* y, const double* m, double scale, std::size_t i,
                   double v) {
    const double h = x[i] * scale - x[i - 1] * scale;
    const double a = (x[i] * scale - v * scale) / h;
    const double b = 1.0 - a;
    return a * y[i - 1] + b * y[i] + ((a * a * a - a) * (h * h) / 6.0) * m[i - 1] +
           ((b * b * b - b) * (h * h) / 6.0) * m[i];
}

// The power of two that brings the largest magnitude among ascending values (that of one of the
// two ends) near 1: the scale of the abscissae when the spline's coefficients over- or underflow
// in their own. Kept within 2^-1024 .. 2^1022, so that it is a double itself.
double ScaleNearOne(const std::vector<double>& values) {
    const double largest = std::max(std::fabs(values.front()), std::fabs(values.back()));
    int exponent = 0;
    std::frexp(largest, &exponent);
    return std::ldexp(1.0, -std::clamp(exponent, -1022, 1024));
}

const std::vector<double>& DefaultXs() {
    static const std::vector<double> xs{0.0, 1.0, 2.0};
    return xs;
}

const std::vector<double>& DefaultYs() {
    static const std::vector<double> ys{0.0, 0.0, 0.0};
    return ys;
}

}  // namespace

LVRUTLCubicSpline::LVRUTLCubicSpline() {
    setPoints(DefaultXs(), DefaultYs());
}

LVRUTLCubicSpline::LVRUTLCubicSpline(const std::vector<double>& x, const std::vector<double>& y) {
    setPoints(x, y);
}

LVRUTLCubicSpline::~LVRUTLCubicSpline() = default;

void LVRUTLCubicSpline::setPoints(const std::vector<double>& x, const std::vector<double>& y) {
    if (!WithinLimits(x, y)) {
        refuse();
        return;
    }
    // Points close together or far apart (x = 0, 1e-300, 2e-300, or -1e308, 0, 1e308) have a
    // spline whose second derivatives or squared widths leave the range of doubles in their own
    // scale. The same computation over the abscissae times a power of two is exact wherever it
    // stays in range, and brings theirs near 1; it runs only when the first one overflows.
    try {
        xs_ = x;
        ys_ = y;
        count_ = static_cast<int>(x.size());
        for (const double scale : {1.0, ScaleNearOne(xs_)}) {
            scale_ = scale;
            computeSecondDerivatives();
            computeEndSlopes();
            if (hasFiniteCoefficients())
                return;
        }
    } catch (const std::exception&) {
    }
    refuse();
}

bool LVRUTLCubicSpline::hasFiniteCoefficients() const {
    return AllFinite(secondDerivatives_) && std::isfinite(leftSlope_) && std::isfinite(rightSlope_);
}

// The tridiagonal system of the interior points,
//   h(i-1) M(i-1) + 2 (h(i-1) + h(i)) M(i) + h(i) M(i+1) = 6 (slope(i) - slope(i-1)),
// with M(0) = M(n-1) = 0, by forward elimination and back substitution, over the abscissae
// times scale_. The upper coefficient of row i is h(i), that of row 0 is 0 (so the first
// interior row is not coupled to M(0)).
void LVRUTLCubicSpline::computeSecondDerivatives() {
    const std::size_t n = xs_.size();
    const double* y = ys_.data();
    const auto x = [this](std::size_t i) { return xs_[i] * scale_; };
    secondDerivatives_.assign(n, 0.0);
    double* m = secondDerivatives_.data();
    std::vector<double> diagonal(n, 0.0);
    diagonal[0] = 1.0;
    double previousSlope = (y[1] - y[0]) / (x(1) - x(0));
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double previousH = x(i) - x(i - 1);
        const double slope = (y[i + 1] - y[i]) / (x(i + 1) - x(i));
        const double previousUpper = i == 1 ? 0.0 : previousH;
        const double q = previousH / diagonal[i - 1];
        m[i] = 6.0 * (slope - previousSlope) - q * m[i - 1];
        diagonal[i] = 2.0 * (x(i + 1) - x(i - 1)) - q * previousUpper;
        previousSlope = slope;
    }
    diagonal[n - 1] = 1.0;
    for (std::size_t i = n - 1; i-- > 0;) {
        const double upper = i == 0 ? 0.0 : x(i + 1) - x(i);
        m[i] = (m[i] - upper * m[i + 1]) / diagonal[i];
    }
}

// Measured on the finished spline, a short step inside each end segment.
void LVRUTLCubicSpline::computeEndSlopes() {
    // Until measured, an evaluation that strays outside the range (a step lost to rounding)
    // gives NaN rather than a figure of the earlier points.
    leftSlope_ = kNaN;
    rightSlope_ = kNaN;
    const std::size_t last = xs_.size() - 1;
    const double leftStep = (xs_[1] * scale_ - xs_[0] * scale_) * kSlopeStepFraction / scale_;
    leftSlope_ = ((*this)[xs_[0] + leftStep] - ys_[0]) / leftStep;
    const double rightStep =
        (xs_[last] * scale_ - xs_[last - 1] * scale_) * kSlopeStepFraction / scale_;
    rightSlope_ = (ys_[last] - (*this)[xs_[last] - rightStep]) / rightStep;
}

void LVRUTLCubicSpline::refuse() {
    xs_.clear();
    ys_.clear();
    secondDerivatives_.clear();
    count_ = 0;
    leftSlope_ = kNaN;
    rightSlope_ = kNaN;
}

double LVRUTLCubicSpline::operator[](double v) const {
    if (count_ == 0) {
        return kNaN;
    }
    const std::size_t i = CountBelow(xs_.data(), xs_.size(), v);
    if (i >= 1 && i < xs_.size()) {
        return Interpolate(xs_.data(), ys_.data(), secondDerivatives_.data(), scale_, i, v);
    }
    return extrapolate(v);
}

double LVRUTLCubicSpline::extrapolate(double v) const {
    if (xs_.front() >= v) {
        return ys_.front() + (v - xs_.front()) * leftSlope_;
    }
    return ys_.back() + (v - xs_.back()) * rightSlope_;
}
