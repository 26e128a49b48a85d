/*
 * Checks the plane built from the coefficients of ax + by + cz + d = 0. The normal is expected to
 * be (a, b, c) without scaling to unit length, and the origin to lie on one axis, the first of z,
 * y and x whose coefficient is not zero.
 */
#include "LVRUTLCommon/numeric/LVRUTLCreatePlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(LVRUTLCreatePlane, PointOnTheFirstAxisCrossedAndTheNormalAsGiven) {
    const struct {
        double a, b, c, d;
        ZURMathPoint point;
    } cases[] = {
        {0, 0, 2, -4, {0, 0, 2}},    {1, 0, 0, 5, {-5, 0, 0}},
        {0, 3, 0, 0, {0, 0, 0}},     {1, 2, 4, 8, {0, 0, -2}},  // z first
        {-1, 4, 0, 2, {0, -0.5, 0}},                            // then y
        {2, 0, 0, -3, {1.5, 0, 0}},                             // then x
        {0, 0, 0, 7, {0, 0, 0}},  // no plane: the zero normal through (0, 0, 0)
    };
    // With the other two coordinates zero, the remaining one is -d over its coefficient: 1, 2, 4,
    // 8 gives z = -8 / 4 = -2, and -1, 4, 0, 2 gives y = -2 / 4 = -0.5. An origin of -0.0 passes
    // too, since it compares equal to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        const ZURMathPlane plane =
            LVRUTLCreatePlane::CreatePlaneFromCartesianParameters(c.a, c.b, c.c, c.d);
        EXPECT_EQ(plane.GetOrigin().x, c.point.x);
        EXPECT_EQ(plane.GetOrigin().y, c.point.y);
        EXPECT_EQ(plane.GetOrigin().z, c.point.z);
        EXPECT_EQ(plane.GetNormal().x, c.a);
        EXPECT_EQ(plane.GetNormal().y, c.b);
        EXPECT_EQ(plane.GetNormal().z, c.c);
    }
}

TEST(LVRUTLCreatePlane, NaNCoefficientCountsAsNotZero) {
    const ZURMathPlane plane = LVRUTLCreatePlane::CreatePlaneFromCartesianParameters(1, 0, kNaN, 5);
    // NaN differs from zero, so z is the axis chosen and -5 / NaN is NaN. Had c been passed over,
    // x would be -5.
    EXPECT_EQ(plane.GetOrigin().x, 0.0);
    EXPECT_TRUE(std::isnan(plane.GetOrigin().z));
}

}  // namespace
