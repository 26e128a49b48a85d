/*
 * Checks that a plane stores its point and normal unchanged: a normal of length 2 is not
 * normalized, and a zero one is accepted.
 */
#include "LVRUTLCommon/platform/ZURMathPlane.h"

#include <gtest/gtest.h>

namespace {

TEST(ZURMathPlane, KeepsThePointAndTheNormalAsGiven) {
    for (const ZURMathVector& normal : {ZURMathVector(0, 0, 2), ZURMathVector(0, 0, 0)}) {
        const ZURMathPlane plane(ZURMathPoint(1, 2, 3), normal);
        EXPECT_EQ(plane.GetOrigin().y, 2.0);
        EXPECT_EQ(plane.GetNormal().z, normal.z);
        EXPECT_EQ(plane.GetNormal().x, 0.0);
    }
}

}  // namespace
