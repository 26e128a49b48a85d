/*
 * Checks the spline class against values that can be worked out by hand, along with its refusal of
 * unusable points. The tests build a spline from abscissae and ordinates, by constructor or
 * setPoints, and read it back through operator[], inside the range and beyond its ends, where it
 * continues as a straight line. Several of them pass a table of ValueCase rows to ExpectValues.
 * Building and evaluating are separate steps: points that are refused show only in isValid() and
 * in NaN results.
 */
#include "LVRUTLCommon/numeric/LVRUTLCubicSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The end slopes are measured 2^-12 of the end segment inside the range, so a slope carries an
// error of about h^2 2^-24 |S'''| / 6: below 1e-7 for the small splines here.
constexpr double kSlopeError = 1e-7;

// A tolerance of 0 demands the exact double, which the tables use at sample points; elsewhere it
// allows for rounding or for the measured end slope.
struct ValueCase {
    double v;
    double expected;
    double tolerance;
};

void ExpectValues(const LVRUTLCubicSpline& spline, const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(spline[c.v], c.expected, c.tolerance);
    }
}

TEST(LVRUTLCubicSpline, ThreePointsGiveTheNaturalSplineAndItsEndSlopes) {
    const LVRUTLCubicSpline spline({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0});
    EXPECT_TRUE(spline.isValid());
    ExpectValues(spline, {{0.0, 0.0, 0.0},
                          {0.5, 0.6875, 1e-15},
                          {1.0, 1.0, 0.0},
                          {1.5, 0.6875, 1e-15},
                          {2.0, 0.0, 0.0},
                          {-1.0, -1.5, kSlopeError},
                          {3.0, -1.5, kSlopeError},
                          {-11.0, -16.5, 11 * kSlopeError}});
}

TEST(LVRUTLCubicSpline, TwoPointsAndCollinearPointsGiveTheStraightLine) {
    const LVRUTLCubicSpline two({0.0, 2.0}, {1.0, 5.0});
    ExpectValues(two, {{1.0, 3.0, 1e-15}, {3.0, 7.0, 1e-12}, {-1.0, -1.0, 1e-12}});
    const std::vector<double> x{-3.0, -2.5, 0.0, 0.1, 4.0, 9.5};
    std::vector<double> y;
    for (double xi : x) {
        y.push_back(2.0 * xi + 1.0);
    }
    const LVRUTLCubicSpline line(x, y);
    for (double v : {-50.0, -3.0, -2.7, 0.05, 1.0, 7.25, 9.5, 20.0}) {
        SCOPED_TRACE(v);
        // The allowance grows with |v|, because beyond the ends an error in the slope is
        // multiplied by the distance; fmax keeps it from shrinking to almost nothing near 0.
        EXPECT_NEAR(line[v], 2.0 * v + 1.0, 1e-11 * std::fmax(1.0, std::fabs(v)));
    }
}

TEST(LVRUTLCubicSpline, DefaultIsZeroEverywhere) {
    const LVRUTLCubicSpline spline;
    EXPECT_TRUE(spline.isValid());
    for (double v : {-1e6, -1.0, 0.0, 0.5, 1.0, 2.0, 3.0, 1e300}) {
        EXPECT_EQ(spline[v], 0.0) << v;
    }
}

TEST(LVRUTLCubicSpline, PassesThroughEverySamplePoint) {
    // The gaps run from 0.001 to 7, so neighbouring segments have very different slopes. The
    // ordinates are nonzero, which keeps the relative tolerance below usable.
    const std::vector<double> x{-4.0, -1.5, -1.25, 0.0, 3.0, 3.001, 10.0};
    const std::vector<double> y{2.0, -7.0, 1.0, 0.5, 40.0, 39.0, -3.0};
    const LVRUTLCubicSpline spline(x, y);
    EXPECT_EQ(spline[x.front()], y.front());
    EXPECT_EQ(spline[x.back()], y.back());
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(spline[x[i]], y[i], 1e-13 * std::fabs(y[i])) << i;
    }
}

TEST(LVRUTLCubicSpline, SetPointsKeepsNothingOfTheEarlierPoints) {
    // Five points go first, then three, so leftovers of the longer set would show. The argument
    // 3.5 is inside both ranges, and -9 and 8 test the end slopes; equal input must give equal
    // doubles.
    LVRUTLCubicSpline reused({0.0, 1.0, 2.0, 3.0, 4.0}, {5.0, -1.0, 8.0, 2.0, 0.0});
    reused.setPoints({-1.0, 0.5, 6.0}, {1.0, 3.0, -2.0});
    const LVRUTLCubicSpline fresh({-1.0, 0.5, 6.0}, {1.0, 3.0, -2.0});
    for (double v : {-9.0, -1.0, 0.0, 0.5, 2.0, 3.5, 6.0, 8.0}) {
        EXPECT_EQ(reused[v], fresh[v]) << v;
    }
}

TEST(LVRUTLCubicSpline, NaNArgumentGivesNaN) {
    const LVRUTLCubicSpline spline({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0});
    EXPECT_TRUE(std::isnan(spline[kNaN]));
}

struct BadPointsCase {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
};

// The spline through (0, 0), (1, 1), (2, 0) with its abscissae spread by h about the middle one:
// the same values, however small or large h is (or its square, or the width of the range).
TEST(LVRUTLCubicSpline, AbscissaeCloseTogetherOrFarApartGiveTheSameSpline) {
    const struct {
        const char* name;
        double middle;
        double h;
    } cases[] = {
        {"unit spacing", 1.0, 1.0},
        {"squared spacing below the smallest double", 1e-160, 1e-160},
        {"spacing near the smallest normal double", 1e-300, 1e-300},
        {"squared spacing above the largest double", 3e200, 1e200},
        {"range wider than the largest double", 0.0, 1e308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Position counted in spacings from the first abscissa: for middle 3e200 and h 1e200,
        // at(0.5) is 2.5e200.
        const auto at = [&c](double steps) { return c.middle + (steps - 1.0) * c.h; };
        const LVRUTLCubicSpline spline({at(0.0), at(1.0), at(2.0)}, {0.0, 1.0, 0.0});
        ASSERT_TRUE(spline.isValid());
        // Outside the range only half a spacing is used: with h = 1e308, at(-0.5) is -1.5e308,
        // still finite, while a whole spacing further out would overflow. Slope 1.5 over half a
        // spacing gives -0.75.
        ExpectValues(spline, {{at(0.0), 0.0, 0.0},
                              {at(0.5), 0.6875, 1e-14},
                              {at(1.0), 1.0, 0.0},
                              {at(1.5), 0.6875, 1e-14},
                              {at(2.0), 0.0, 0.0},
                              {at(-0.5), -0.75, kSlopeError},
                              {at(2.5), -0.75, kSlopeError}});
    }
    // The width, 2e308, is not a finite double, so a position inside the segment cannot come from
    // a plain x1 - x0. At 0.5e308 the fraction is 1.5 / 2 = 0.75.
    const LVRUTLCubicSpline wide({-1e308, 1e308}, {0.0, 1.0});
    ASSERT_TRUE(wide.isValid());
    EXPECT_NEAR(wide[0.0], 0.5, 1e-15);
    EXPECT_NEAR(wide[0.5e308], 0.75, 1e-15);
}

// Every kind of point the spline cannot be built from is refused the same way: no points kept,
// isValid() false and NaN for every argument; good points afterwards make it whole again.
TEST(LVRUTLCubicSpline, RefusesPointsOutsideItsLimits) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    // The last three rows hold finite, ascending points whose derived values leave the double
    // range, such as a slope of 1e10 / 1e-300 = 1e310. Checking the input alone would let them
    // through.
    const BadPointsCase cases[] = {
        {"no points", {}, {}},
        {"one point", {1.0}, {2.0}},
        {"more x than y", {0.0, 1.0, 2.0}, {0.0, 1.0}},
        {"more y than x", {0.0, 1.0}, {0.0, 1.0, 2.0}},
        {"NaN in x", {0.0, kNaN, 2.0}, {0.0, 1.0, 0.0}},
        {"NaN in y", {0.0, 1.0, 2.0}, {0.0, 1.0, kNaN}},
        {"infinity in x", {0.0, 1.0, kInf}, {0.0, 1.0, 0.0}},
        {"infinity in y", {0.0, 1.0, 2.0}, {-kInf, 1.0, 0.0}},
        {"equal abscissae", {0.0, 1.0, 1.0, 2.0}, {0.0, 1.0, 2.0, 0.0}},
        {"descending", {2.0, 1.0, 0.0}, {0.0, 1.0, 0.0}},
        {"unsorted", {0.0, 2.0, 1.0, 3.0}, {0.0, 1.0, 0.0, 1.0}},
        {"end slopes overflow", {0.0, 1e-300}, {0.0, 1e10}},
        {"slopes overflow", {0.0, tiny, 2 * tiny}, {0.0, 1.0, 0.0}},
        {"second derivatives overflow", {0.0, 1.0, 2.0}, {1e308, -1e308, 1e308}},
    };
    for (const BadPointsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a good spline, so a refusal has to discard points already held and not
        // merely leave an empty object empty.
        LVRUTLCubicSpline spline({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0});
        spline.setPoints(c.x, c.y);
        EXPECT_FALSE(spline.isValid());
        for (double v : {-1.0, 0.0, 0.5, 1.0, 2.0, 3.0}) {
            EXPECT_TRUE(std::isnan(spline[v])) << v;
        }
        EXPECT_FALSE(LVRUTLCubicSpline(c.x, c.y).isValid());
        spline.setPoints({0.0, 2.0}, {1.0, 5.0});
        EXPECT_TRUE(spline.isValid());
        EXPECT_NEAR(spline[1.0], 3.0, 1e-15);
    }
}

}  // namespace
