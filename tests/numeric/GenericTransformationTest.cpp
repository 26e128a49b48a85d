/*
 * Checks a transformation between a local and a world frame, set up from an origin, three angles
 * in degrees and optional scale factors. A small matrix type with hand-written rotations gives an
 * independent expectation for the linear part, and points are mapped out and back to check both
 * directions. The stored matrices and translations are also compared directly, since the point
 * mappings work about the origin while the stored translation is zero without factors. The later
 * tests set frames up repeatedly, or with extreme or zero factors, where the inverse is hardest to
 * keep right.
 */
#include "LVRUTLCommon/numeric/LVRUTLGenericTransformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

// A 3x3 matrix on column vectors, element [row][col].
struct Mat3 {
    double e[3][3];
};

constexpr double kPi = 3.14159265358979323846;

// The rotations about the coordinate axes by degrees, right-handed, on column vectors.
Mat3 Rx(double degrees) {
    const double c = std::cos(degrees * kPi / 180.0);
    const double s = std::sin(degrees * kPi / 180.0);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

Mat3 Ry(double degrees) {
    const double c = std::cos(degrees * kPi / 180.0);
    const double s = std::sin(degrees * kPi / 180.0);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3 Rz(double degrees) {
    const double c = std::cos(degrees * kPi / 180.0);
    const double s = std::sin(degrees * kPi / 180.0);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// Reads three factors, so a null pointer must be replaced before the call, as the caller does with
// kUnit.
Mat3 Diagonal(const double* factors) {
    return {{{factors[0], 0, 0}, {0, factors[1], 0}, {0, 0, factors[2]}}};
}

Mat3 operator*(const Mat3& a, const Mat3& b) {
    // The braces zero the elements, which the inner loop relies on because it only adds to them.
    Mat3 product{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) {
                product.e[r][c] += a.e[r][k] * b.e[k][c];
            }
        }
    }
    return product;
}

// Computes p + m d. With p as the frame's origin and d as the offset from it, this is the expected
// image of a point.
ZURMathPoint Add(const ZURMathPoint& p, const Mat3& m, const ZURMathPoint& d) {
    return ZURMathPoint(p.x + m.e[0][0] * d.x + m.e[0][1] * d.y + m.e[0][2] * d.z,
                        p.y + m.e[1][0] * d.x + m.e[1][1] * d.y + m.e[1][2] * d.z,
                        p.z + m.e[2][0] * d.x + m.e[2][1] * d.y + m.e[2][2] * d.z);
}

void ExpectPointNear(const ZURMathPoint& got, const ZURMathPoint& want, double tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The order z, y, x is that of the constructor's angle arguments, so a row can be read straight
// across into the call.
struct AnglesCase {
    double z, y, x;
};

// Single turns about one axis come first, then combinations in which a wrong order of rotations
// would show. Negative angles and 725, two full turns and 5 degrees, check that angles need not
// lie within one turn.
constexpr AnglesCase kAngles[] = {
    {0, 0, 0},   {90, 0, 0},  {0, 90, 0},   {0, 0, 90},        {30, 0, 0},
    {0, -45, 0}, {0, 0, 120}, {30, 45, 60}, {-170, 12.5, 300}, {725, -91, 33.3},
};

constexpr double kUnit[3] = {1, 1, 1};
constexpr double kStretch[3] = {2, 3, 4};
// Combines shrinking, a reflection and enlargement; the determinant is 0.5 * -1 * 10 = -5, so the
// inverse has to handle a frame that changes handedness.
constexpr double kMirrorAndShrink[3] = {0.5, -1, 10};

// The linear part of local-to-world is Rx(-angleX) Ry(angleY) Rz(angleZ) D, and points map by
// it about the origin, in both directions.
TEST(LVRUTLGenericTransformation, MatchesTheRotationsWrittenOut) {
    const ZURMathPoint origin(100.0, -250.0, 12.5);
    const ZURMathPoint locals[] = {{101, -250, 12.5}, {0, 0, 0}, {-3.5, 7.25, 1000}};
    // The cast gives all the list's elements one type, const double*, which the deduction for a
    // braced list in a range-for needs; a bare nullptr would have a type of its own.
    for (const double* factors :
         {static_cast<const double*>(nullptr), kStretch, kMirrorAndShrink}) {
        for (const AnglesCase& a : kAngles) {
            SCOPED_TRACE(std::to_string(a.z) + " " + std::to_string(a.y) + " " +
                         std::to_string(a.x) + (factors ? " with factors" : " without factors"));
            LVRUTLGenericTransformation t(origin, a.z, a.y, a.x, factors);
            // Read from the right, this scales along the local axes first, then turns about Z, Y
            // and X. The product is not commutative, so neither the order nor the minus sign on
            // the X angle can change without changing the frame.
            const Mat3 expected =
                Rx(-a.x) * Ry(a.y) * Rz(a.z) * Diagonal(factors ? factors : kUnit);
            const ZURMath3x3Matrix& linear = t.getLocalToWorldTransform().GetMatrix();
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(linear(r, c), expected.e[r][c], 1e-13);
                }
            }
            for (const ZURMathPoint& local : locals) {
                // The mapping turns and scales the offset from the origin and then adds the origin
                // back, so the origin itself stays where it is.
                const ZURMathPoint offset(local.x - origin.x, local.y - origin.y,
                                          local.z - origin.z);
                ZURMathPoint world;
                t.transformPointLocalToWorld(local, world);
                ExpectPointNear(world, Add(origin, expected, offset), 1e-9);
                ZURMathPoint back;
                t.transformPointWorldToLocal(world, back);
                ExpectPointNear(back, local, 1e-9);
            }
        }
    }
}

// The rows can be followed by hand. In the last one the offset (1, 0, 0) is stretched to (2, 0, 0)
// and then turned to (0, 2, 0), giving (1, 3, 1); turning first would stretch by the Y factor and
// end at (1, 4, 1).
TEST(LVRUTLGenericTransformation, KnownPointsMapBothWays) {
    const struct {
        const char* name;
        ZURMathPoint origin;
        AnglesCase angles;
        const double* factors;
        ZURMathPoint local;
        ZURMathPoint world;
    } cases[] = {
        {"identity", {5, 6, 7}, {0, 0, 0}, nullptr, {-1, 2, 30}, {-1, 2, 30}},
        {"quarter turn about Z", {10, 20, 0}, {90, 0, 0}, nullptr, {11, 20, 0}, {10, 21, 0}},
        {"quarter turn about Y", {0, 0, 0}, {0, 90, 0}, nullptr, {0, 0, 1}, {1, 0, 0}},
        {"quarter turn about X, reversed", {0, 0, 0}, {0, 0, 90}, nullptr, {0, 1, 0}, {0, 0, -1}},
        {"scaled about the origin", {1, 1, 1}, {0, 0, 0}, kStretch, {2, 2, 2}, {3, 4, 5}},
        {"scaled, then turned", {1, 1, 1}, {90, 0, 0}, kStretch, {2, 1, 1}, {1, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LVRUTLGenericTransformation t(c.origin, c.angles.z, c.angles.y, c.angles.x, c.factors);
        ZURMathPoint out;
        t.transformPointLocalToWorld(c.local, out);
        // A small tolerance is needed even for quarter turns, because the cosine of 90 degrees
        // converted to radians is about 6e-17 and not 0.
        ExpectPointNear(out, c.world, 1e-14);
        t.transformPointWorldToLocal(c.world, out);
        ExpectPointNear(out, c.local, 1e-14);
    }
}

TEST(LVRUTLGenericTransformation, MapsInPlaceAsWithTwoPoints) {
    const LVRUTLGenericTransformation t(ZURMathPoint(3, -2, 8), 30, 45, 60, kStretch);
    const ZURMathPoint start(-7.5, 11, 2);
    ZURMathPoint separate;
    t.transformPointLocalToWorld(start, separate);
    ZURMathPoint inPlace = start;
    // Input and output are the same object here. Writing x before y and z have been computed from
    // the old x would give a different point, so the result must equal the separate one to the
    // last bit.
    t.transformPointLocalToWorld(inPlace, inPlace);
    EXPECT_EQ(inPlace.x, separate.x);
    EXPECT_EQ(inPlace.y, separate.y);
    EXPECT_EQ(inPlace.z, separate.z);
    t.transformPointWorldToLocal(separate, separate);
    t.transformPointWorldToLocal(inPlace, inPlace);
    EXPECT_EQ(inPlace.x, separate.x);
    EXPECT_EQ(inPlace.y, separate.y);
    EXPECT_EQ(inPlace.z, separate.z);
}

TEST(LVRUTLGenericTransformation, DefaultIsTheIdentity) {
    LVRUTLGenericTransformation t;
    // Both directions are inspected, since the inverse is stored as well and must be set even when
    // no frame was ever given.
    for (ZURMathTransformation* stored :
         {&t.getLocalToWorldTransform(), &t.getWorldToLocalTransform()}) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(stored->GetMatrix()(r, c), r == c ? 1.0 : 0.0);
            }
        }
        EXPECT_EQ(stored->GetTranslation().x, 0.0);
    }
    ZURMathPoint p(1, 2, 3);
    t.transformPointLocalToWorld(p, p);
    ExpectPointNear(p, ZURMathPoint(1, 2, 3), 0.0);
}

TEST(LVRUTLGenericTransformation, GetScaleReportsTheCurrentFactors) {
    LVRUTLGenericTransformation t;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.GetScale(i), 1.0);
    }
    t.setFromParams(ZURMathPoint(1, 1, 1), 0, 0, 0, kStretch);
    EXPECT_EQ(t.GetScale(0), 2.0);
    EXPECT_EQ(t.GetScale(1), 3.0);
    EXPECT_EQ(t.GetScale(2), 4.0);
    // Without factors the transformation carries no scaling, and GetScale says so.
    t.setFromParams(ZURMathPoint(1, 1, 1), 0, 0, 0, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.GetScale(i), 1.0);
    }
    // Valid indices are 0 to 2; the nearest ones outside give NaN, which cannot be mistaken for a
    // factor.
    EXPECT_TRUE(std::isnan(t.GetScale(-1)));
    EXPECT_TRUE(std::isnan(t.GetScale(3)));
}

// Compares to the last bit, without tolerance. Since NaN is unequal to itself, a NaN element fails
// here even when both sides have it.
void ExpectSameTransformation(const ZURMathTransformation& got, const ZURMathTransformation& want) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(got.GetMatrix()(r, c), want.GetMatrix()(r, c));
        }
    }
    EXPECT_EQ(got.GetTranslation().x, want.GetTranslation().x);
    EXPECT_EQ(got.GetTranslation().y, want.GetTranslation().y);
    EXPECT_EQ(got.GetTranslation().z, want.GetTranslation().z);
}

// The stored transformations keep (0, 0, 0) fixed without factors and scale about the origin
// with them; setting the frame again leaves nothing of the earlier one.
TEST(LVRUTLGenericTransformation, StoredTranslationScalesAboutTheOrigin) {
    LVRUTLGenericTransformation t(ZURMathPoint(1, 1, 1), 0, 0, 0, nullptr);
    EXPECT_EQ(t.getLocalToWorldTransform().GetTranslation().x, 0.0);
    // Scaling by f about the origin o moves f x by o - f o. For o = 1 and factors 2, 3 and 4 that
    // gives the translation -1, -2, -3 expected below.
    t.setFromParams(ZURMathPoint(1, 1, 1), 0, 0, 0, kStretch);
    const ZURMathVector& translation = t.getLocalToWorldTransform().GetTranslation();
    EXPECT_EQ(translation.x, -1.0);
    EXPECT_EQ(translation.y, -2.0);
    EXPECT_EQ(translation.z, -3.0);

    t.setFromParams(ZURMathPoint(-4, 9, 0.5), 30, -20, 10, kMirrorAndShrink);
    // The reused object has had two other frames, one without factors; a new object given the same
    // arguments shows what it should now hold.
    LVRUTLGenericTransformation fresh(ZURMathPoint(-4, 9, 0.5), 30, -20, 10, kMirrorAndShrink);
    ExpectSameTransformation(t.getLocalToWorldTransform(), fresh.getLocalToWorldTransform());
    ExpectSameTransformation(t.getWorldToLocalTransform(), fresh.getWorldToLocalTransform());
}

// Set up again and again with the same arguments, the frame stays the one of the first set-up;
// a translation carried from call to call grew by the scaling's own at each, and with this
// origin overflowed after a few hundred calls, the inverse and world-to-local turning NaN.
TEST(LVRUTLGenericTransformation, RepeatedSetUpsGiveTheSameFrame) {
    const ZURMathPoint origin(1e306, 1e306, 1e306);
    const double halves[3] = {0.5, 0.5, 0.5};
    LVRUTLGenericTransformation fresh(origin, 10, 20, 30, halves);
    LVRUTLGenericTransformation reused;
    // The scaling's own translation is 1e306 - 0.5 * 1e306 = 5e305. Added up over 1000 calls it
    // would reach 5e308, past the largest double of about 1.8e308, so the loop is long enough to
    // reveal any carrying over.
    for (int call = 0; call < 1000; ++call) {
        reused.setFromParams(origin, 10, 20, 30, halves);
    }
    ExpectSameTransformation(reused.getLocalToWorldTransform(), fresh.getLocalToWorldTransform());
    ExpectSameTransformation(reused.getWorldToLocalTransform(), fresh.getWorldToLocalTransform());
    const ZURMathPoint world(1.5e306, 1e306, 0.5e306);
    ZURMathPoint once;
    ZURMathPoint again;
    fresh.transformPointWorldToLocal(world, once);
    reused.transformPointWorldToLocal(world, again);
    // Two equal infinities would pass the comparisons below, so finiteness is checked on its own.
    EXPECT_TRUE(std::isfinite(once.x) && std::isfinite(once.y) && std::isfinite(once.z));
    EXPECT_EQ(again.x, once.x);
    EXPECT_EQ(again.y, once.y);
    EXPECT_EQ(again.z, once.z);
}

// World-to-local is finite wherever local-to-world is, and undoes it: a translation that
// overflows (the scaling's about an origin near the largest double) or factors whose determinant
// under- or overflows leave the inverse of the linear part as it is.
TEST(LVRUTLGenericTransformation, InverseIsFiniteWhereverTheFrameIs) {
    const double mirror[3] = {-1, 1, 1};
    const double huge[3] = {1e120, 1e120, 1e120};
    const double tiny[3] = {1e-110, 1e-110, 1e-110};
    // Mirroring about 1e308 needs the translation 1e308 + 1e308, which overflows, though the
    // mapped point stays finite: the offset -5e307 becomes 5e307 and lands at 1.5e308. The other
    // rows have determinants of 1e360 and 1e-330, so an inverse formed by dividing by the
    // determinant would fail although the factors themselves can be inverted.
    const struct {
        const char* name;
        ZURMathPoint origin;
        const double* factors;
        ZURMathPoint local;
    } cases[] = {
        {"mirrored about an origin near the largest double", {1e308, 0, 0}, mirror, {5e307, 2, 3}},
        {"determinant above the largest double", {1, 2, 3}, huge, {1 + 1e-100, 2, 3 - 1e-100}},
        {"determinant below the smallest double", {0, 0, 0}, tiny, {1e100, 2e100, -3e100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const AnglesCase& a : {AnglesCase{0, 0, 0}, AnglesCase{30, 45, 60}}) {
            const LVRUTLGenericTransformation t(c.origin, a.z, a.y, a.x, c.factors);
            ZURMathPoint world;
            t.transformPointLocalToWorld(c.local, world);
            // The way back is only promised for a finite world point, so the case stops here if
            // there is none.
            ASSERT_TRUE(std::isfinite(world.x) && std::isfinite(world.y) && std::isfinite(world.z));
            ZURMathPoint back;
            t.transformPointWorldToLocal(world, back);
            for (const auto& [got, want] :
                 {std::pair{back.x, c.local.x}, std::pair{back.y, c.local.y},
                  std::pair{back.z, c.local.z}}) {
                // The second term allows for digits lost when a coordinate is taken relative to a
                // huge origin. A rotation spreads that loss over all three axes, so the origin's x
                // counts for y and z too; where it is 0 only the relative term remains.
                EXPECT_NEAR(got, want, 1e-12 * std::fabs(want) + 1e-12 * std::fabs(c.origin.x));
            }
        }
    }
}

// A zero factor flattens its axis; the inverse does not exist, and world-to-local says so with
// NaN.
TEST(LVRUTLGenericTransformation, ZeroFactorFlattensAndLeavesNoInverse) {
    const double flat[3] = {2, 0, 1};
    LVRUTLGenericTransformation t(ZURMathPoint(1, 1, 1), 0, 0, 0, flat);
    ZURMathPoint world;
    t.transformPointLocalToWorld(ZURMathPoint(2, 6, 2), world);
    // The offset (1, 5, 1) becomes (2, 0, 1). Any local y would land at the origin's y of 1, so
    // the world point no longer tells which one it came from.
    ExpectPointNear(world, ZURMathPoint(3, 1, 2), 0.0);
    ZURMathPoint local;
    t.transformPointWorldToLocal(world, local);
    // All three coordinates turn NaN, not just the flattened one, so a caller may test any of
    // them.
    EXPECT_TRUE(std::isnan(local.x));
    EXPECT_TRUE(std::isnan(local.y));
    EXPECT_TRUE(std::isnan(local.z));
    EXPECT_TRUE(std::isnan(t.getWorldToLocalTransform().GetMatrix()(0, 0)));
}

}  // namespace
