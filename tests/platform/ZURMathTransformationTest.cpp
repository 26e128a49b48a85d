/*
 * Checks affine transformations by what they do to points. Apply maps a point with the matrix and
 * translation a transformation reports, and the tests compare the result with images worked out by
 * hand, for rotations about a line, scalings along an axis system, products and inverses. Input
 * that defines no transformation, or has no inverse, must give NaN in the result. The tolerance is
 * zero where small whole numbers make the arithmetic exact, and tiny where rounding comes in.
 */
#include "LVRUTLCommon/platform/ZURMathTransformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LVRUTLCommon/platform/ZURMathConstants.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The whole affine map: linear part, then translation.
ZURMathPoint Apply(const ZURMathTransformation& t, const ZURMathPoint& p) {
    // Works from the accessors only and not from the class's own product, so products and inverses
    // are judged by independent arithmetic.
    const ZURMath3x3Matrix& m = t.GetMatrix();
    const ZURMathVector& d = t.GetTranslation();
    return ZURMathPoint(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + d.x,
                        m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + d.y,
                        m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + d.z);
}

// A tolerance of 0 asks for equal coordinates. A NaN result fails at any tolerance, since
// comparisons with NaN are false.
void ExpectPointNear(const ZURMathPoint& got, const ZURMathPoint& want, double tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

void ExpectAllNaN(const ZURMathTransformation& t) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(std::isnan(t.GetMatrix()(r, c)));
        }
    }
    EXPECT_TRUE(std::isnan(t.GetTranslation().x));
    EXPECT_TRUE(std::isnan(Apply(t, ZURMathPoint(1, 2, 3)).z));
}

ZURMathTransformation Translation(double x, double y, double z) {
    // A default matrix is the identity, so the result only shifts.
    return ZURMathTransformation(ZURMath3x3Matrix(), ZURMathVector(x, y, z));
}

TEST(ZURMath3x3Matrix, StartsAsTheIdentityAndTransposes) {
    ZURMath3x3Matrix m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(m(r, c), r == c ? 1.0 : 0.0);
            // Each entry is checked before it is overwritten with a value that spells its own
            // indices, such as 20 for row 2, column 0. A swapped index then shows up in the
            // transposed matrix.
            m(r, c) = 10.0 * r + c;
        }
    }
    const ZURMath3x3Matrix t = m.Transpose();
    EXPECT_EQ(t(0, 2), 20.0);
    EXPECT_EQ(t(2, 0), 2.0);
    EXPECT_EQ(t(1, 1), 11.0);
    // Transpose must return a new matrix and leave its source as it was; transposed in place, this
    // entry would be 20.
    EXPECT_EQ(m(0, 2), 2.0);
}

// Right-handed: a positive angle turns counter-clockwise seen from the tip of the direction,
// whatever its length; the line's point stays fixed.
TEST(ZURMathTransformation, RotatesRightHandedAboutTheLine) {
    const double quarter = 90.0 * ZURDegreeToRadian;
    // In the row off the origin, a half turn about the upright line through (1, 1) takes (2, 1,
    // 5), one unit to the right of the line, to (0, 1, 5), one unit to its left; the height stays.
    // A direction of length 7 must turn just as far as a unit one, and a third of a turn about (1,
    // 1, 1) carries x to y.
    const struct {
        const char* name;
        double angle;
        ZURMathPoint point;
        ZURMathVector direction;
        ZURMathPoint in;
        ZURMathPoint out;
    } cases[] = {
        {"z turns x to y", quarter, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"x turns y to z", quarter, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y turns z to x", quarter, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"negative angle", -quarter, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
        {"long direction", quarter, {0, 0, 0}, {0, 0, 7}, {1, 0, 0}, {0, 1, 0}},
        {"reversed direction", quarter, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {"line off the origin", 2 * quarter, {1, 1, 0}, {0, 0, 1}, {2, 1, 5}, {0, 1, 5}},
        {"the line's point stays", 1.234, {4, -2, 9}, {1, 2, 3}, {4, -2, 9}, {4, -2, 9}},
        {"diagonal axis cycles the axes",
         120.0 * ZURDegreeToRadian,
         {0, 0, 0},
         {1, 1, 1},
         {1, 0, 0},
         {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZURMathTransformation t(c.angle, ZURMathLine(c.point, c.direction));
        // The tolerance is needed even for quarter turns: the angle is a rounded multiple of pi,
        // so its cosine comes out near 6e-17 and not 0.
        ExpectPointNear(Apply(t, c.in), c.out, 1e-14);
    }
}

TEST(ZURMathTransformation, ProductAppliesTheRightOperandFirst) {
    const ZURMathTransformation turn(90.0 * ZURDegreeToRadian,
                                     ZURMathLine(ZURMathPoint(), ZURMathVector(0, 0, 1)));
    const ZURMathTransformation shift = Translation(1, 0, 0);
    // The shift takes the origin to (1, 0, 0), and the turn then carries that to (0, 1, 0). In the
    // other order the turn leaves the origin in place and only the shift shows.
    ExpectPointNear(Apply(turn * shift, ZURMathPoint()), ZURMathPoint(0, 1, 0), 1e-15);
    ExpectPointNear(Apply(shift * turn, ZURMathPoint()), ZURMathPoint(1, 0, 0), 1e-15);
    // A vector takes the linear part only.
    const ZURMathVector v = (shift * turn) * ZURMathVector(1, 0, 0);
    // With the translation added by mistake, x would be 1 here.
    EXPECT_NEAR(v.x, 0.0, 1e-15);
    EXPECT_NEAR(v.y, 1.0, 1e-15);
    EXPECT_EQ(v.z, 0.0);
}

TEST(ZURMathTransformation, SetMatrixKeepsTheTranslation) {
    ZURMathTransformation t = Translation(4, 5, 6);
    ZURMath3x3Matrix doubled;
    doubled(0, 0) = doubled(1, 1) = doubled(2, 2) = 2.0;
    t.SetMatrix(doubled);
    EXPECT_EQ(t.GetMatrix()(1, 1), 2.0);
    // Doubling gives (2, 2, 2), and the kept translation (4, 5, 6) makes it (6, 7, 8).
    ExpectPointNear(Apply(t, ZURMathPoint(1, 1, 1)), ZURMathPoint(6, 7, 8), 0.0);
}

TEST(ZURMathTransformation, InverseUndoesAndSingularGivesNaN) {
    // The negative ratio makes the whole map a reflection, so the inverse must also cope with a
    // negative determinant.
    const double ratios[3] = {2, -0.5, 8};
    const ZURMathTransformation t =
        Translation(3, -1, 2) *
        ZURMathTransformation(0.7, ZURMathLine(ZURMathPoint(1, 0, 2), ZURMathVector(1, -2, 0.5))) *
        ZURMathTransformation(ZURMathAxis(ZURMathPoint(5, 5, 5), ZURMathVector(1, 0, 0),
                                          ZURMathVector(0, 1, 0), ZURMathVector(0, 0, 1)),
                              ratios);
    const ZURMathPoint p(-2, 7.5, 31);
    // The inverse is tried on both sides: here it is applied after t, and below before t as the
    // right operand of a product.
    ExpectPointNear(Apply(t.Inverse(), Apply(t, p)), p, 1e-12);
    ExpectPointNear(Apply(t * t.Inverse(), p), p, 1e-12);

    // Sends every point to the plane z = 0. Its determinant is 0, and no inverse exists.
    ZURMath3x3Matrix flat;
    flat(2, 2) = 0.0;
    ExpectAllNaN(ZURMathTransformation(flat, ZURMathVector()).Inverse());
    ZURMath3x3Matrix broken;
    // One bad entry has to spoil the whole inverse, so that no entry passes for a usable number.
    broken(0, 1) = kNaN;
    ExpectAllNaN(ZURMathTransformation(broken, ZURMathVector()).Inverse());
}

// The linear part's inverse needs nothing of the translation: one that is not finite passes on
// to the inverse's translation alone. Columns far from unit length, whose determinant under- or
// overflows, are inverted all the same.
TEST(ZURMathTransformation, InverseOfTheLinearPartStandsAlone) {
    const ZURMathTransformation shifted =
        Translation(kNaN, std::numeric_limits<double>::infinity(), 0);
    const ZURMathTransformation inverse = shifted.Inverse();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(inverse.GetMatrix()(r, c), r == c ? 1.0 : 0.0);
        }
    }
    EXPECT_TRUE(std::isnan(inverse.GetTranslation().x));

    // The determinant is -2 times the factor cubed times that of the axes, so 1e-120 gives about
    // 1e-360, which underflows to 0, and 1e150 gives about 1e450, which overflows. The inverse's
    // own entries still fit a double: 1 / 1e-300 is 1e300.
    for (const double factor : {1e-120, 1e150, 1e-300}) {
        SCOPED_TRACE(factor);
        const double ratios[3] = {factor, -factor, 2 * factor};
        const ZURMathTransformation scaling(
            ZURMathAxis(ZURMathPoint(), ZURMathVector(1, 1, 0), ZURMathVector(0, 1, 0),
                        ZURMathVector(0, 0, 1)),
            ratios);
        // Multiplying back brings the entries to the order of 1, so one tolerance serves all
        // factors.
        const ZURMathTransformation product = scaling * scaling.Inverse();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(product.GetMatrix()(r, c), r == c ? 1.0 : 0.0, 1e-15);
            }
        }
    }
}

// Scaling along the axis system's directions about its origin; the directions need not be unit
// vectors nor at right angles.
TEST(ZURMathTransformation, ScalesAlongTheAxesAboutTheirOrigin) {
    const ZURMathPoint o(1, 2, 3);
    const double ratios[3] = {2, 3, 4};
    const ZURMathTransformation unit(
        ZURMathAxis(o, ZURMathVector(1, 0, 0), ZURMathVector(0, 1, 0), ZURMathVector(0, 0, 1)),
        ratios);
    ExpectPointNear(Apply(unit, o), o, 0.0);
    // The offset from the origin is (1, 1, 1); scaled it is (2, 3, 4), and adding the origin gives
    // (3, 5, 7).
    ExpectPointNear(Apply(unit, ZURMathPoint(2, 3, 4)), ZURMathPoint(3, 5, 7), 0.0);
    const ZURMathTransformation skew(
        ZURMathAxis(o, ZURMathVector(1, 1, 0), ZURMathVector(0, 5, 0), ZURMathVector(0, 0, 1)),
        ratios);
    // The offset (1, 1, 0) is the first axis itself, so it doubles to (2, 2, 0). Below, the offset
    // (0, 1, 0) lies along the second axis and triples to (0, 3, 0), whatever that axis's length
    // of 5.
    ExpectPointNear(Apply(skew, ZURMathPoint(2, 3, 3)), ZURMathPoint(3, 4, 3), 1e-14);
    ExpectPointNear(Apply(skew, ZURMathPoint(1, 3, 3)), ZURMathPoint(1, 5, 3), 1e-14);
    const ZURMathTransformation none(
        ZURMathAxis(o, ZURMathVector(1, 0, 0), ZURMathVector(0, 1, 0), ZURMathVector(0, 0, 1)),
        nullptr);
    // Null ratios are accepted and leave points where they are.
    ExpectPointNear(Apply(none, ZURMathPoint(9, 9, 9)), ZURMathPoint(9, 9, 9), 0.0);
}

TEST(ZURMathTransformation, DegenerateAxesGiveNaN) {
    const double ratios[3] = {2, 3, 4};
    ExpectAllNaN(ZURMathTransformation(0.5, ZURMathLine(ZURMathPoint(), ZURMathVector())));
    ExpectAllNaN(
        ZURMathTransformation(0.5, ZURMathLine(ZURMathPoint(), ZURMathVector(kNaN, 0, 1))));
    // The first two directions are parallel, so the three do not span space and a scaling along
    // them is undefined.
    ExpectAllNaN(ZURMathTransformation(ZURMathAxis(ZURMathPoint(), ZURMathVector(1, 0, 0),
                                                   ZURMathVector(2, 0, 0), ZURMathVector(0, 0, 1)),
                                       ratios));
}

}  // namespace
