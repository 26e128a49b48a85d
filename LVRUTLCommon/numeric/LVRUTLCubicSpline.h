// LVRUTLCubicSpline: the natural cubic spline through sample points (x strictly ascending),
// continued outside the sampled range by straight lines with the spline's own end slopes. Built
// once from the points, then queried any number of times. The spline owns copies of the points;
// it may be queried by several threads at once while nobody calls setPoints.
//
// Points outside the spline's limits are refused, not guessed at: fewer than two points, x and y
// of different lengths, more than 2^31 - 1 points, a NaN or infinity in either, x not strictly
// ascending, or points whose spline cannot be held in doubles (an end slope that overflows, or
// ordinates so large that their differences do). Abscissae however close together or far apart
// (0, 1e-300, 2e-300, or -1e308, 0, 1e308) are within the limits: where the coefficients would
// over- or underflow in the points' own scale, they are computed over the abscissae times a
// power of two. A refused spline keeps no points, answers isValid() false and NaN for every
// argument, until setPoints is given points within the limits.
#pragma once

#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API LVRUTLCubicSpline {
public:
    // The spline through (0, 0), (1, 0), (2, 0): zero everywhere.
    LVRUTLCubicSpline();
    LVRUTLCubicSpline(const std::vector<double>& x, const std::vector<double>& y);
    LVRUTLCubicSpline(const LVRUTLCubicSpline&) = default;
    LVRUTLCubicSpline& operator=(const LVRUTLCubicSpline&) = default;
    virtual ~LVRUTLCubicSpline();

    // Replaces the points and recomputes the second derivatives (natural boundary: zero at both
    // ends) and the end slopes, in time linear in the number of points. Points outside the limits
    // above, or too many for the memory, leave the spline refused.
    void setPoints(const std::vector<double>& x, const std::vector<double>& y);

    // Whether the last points given were within the limits.
    [[nodiscard]] bool isValid() const { return count_ > 0; }

    // The spline's value at v: interpolated inside [x0, x(n-1)], continued in a straight line
    // outside; exactly y0 at x0 and y(n-1) at x(n-1); NaN for a NaN v or a refused spline. A
    // binary search and a few operations; allocates nothing.
    double operator[](double v) const;

private:
    // The straight line through (x0, y0) with the left slope at or before x0, through
    // (x(n-1), y(n-1)) with the right slope elsewhere.
    double extrapolate(double v) const;
    // Fills secondDerivatives_ from xs_ and ys_.
    void computeSecondDerivatives();
    // Measures the end slopes on the finished spline.
    void computeEndSlopes();
    // Whether the second derivatives and end slopes are all finite.
    bool hasFiniteCoefficients() const;
    void refuse();

    std::vector<double> xs_;
    std::vector<double> ys_;
    std::vector<double> secondDerivatives_;
    int count_ = 0;  // 0 while refused
    double leftSlope_ = 0.0;
    double rightSlope_ = 0.0;
    // The power of two the abscissae are taken times in the coefficients (second derivatives in
    // that scale): 1, unless they over- or underflow in the points' own.
    double scale_ = 1.0;
};
