/*
 * Builds a pair of mutually inverse transformations from an origin, three angles and optional
 * factors, and maps points with them. setFromParams does all the building, for the constructor
 * too, and the point mappings then only read its results. Both directions share MapAbout, which
 * works on offsets from the origin, so that the origin maps to itself whenever the linear part is
 * finite.
 */
#include "LVRUTLCommon/numeric/LVRUTLGenericTransformation.h"

#include <limits>

#include "LVRUTLCommon/platform/ZURMathAxis.h"
#include "LVRUTLCommon/platform/ZURMathConstants.h"
#include "LVRUTLCommon/platform/ZURMathLine.h"
#include "LVRUTLCommon/platform/ZURMathVector.h"

namespace {

// The rotation by angle (radians) about the line through (0, 0, 0) along direction.
ZURMathTransformation RotationAbout(double angle, const ZURMathVector& direction) {
    return ZURMathTransformation(angle, ZURMathLine(ZURMathPoint(), direction));
}

// origin + transformation's linear part applied to (in - origin).
ZURMathPoint MapAbout(const ZURMathPoint& origin, const ZURMathTransformation& transformation,
                      const ZURMathPoint& in) {
    // The offset goes through as a vector, which takes the linear part alone; as a point it would
    // also pick up the stored translation.
    const ZURMathVector offset(in.x - origin.x, in.y - origin.y, in.z - origin.z);
    const ZURMathVector mapped = transformation * offset;
    return ZURMathPoint(origin.x + mapped.x, origin.y + mapped.y, origin.z + mapped.z);
}

}  // namespace

LVRUTLGenericTransformation::LVRUTLGenericTransformation(const ZURMathPoint& origin, double angleZ,
                                                         double angleY, double angleX,
                                                         const double* const scales) {
    setFromParams(origin, angleZ, angleY, angleX, scales);
}

LVRUTLGenericTransformation::~LVRUTLGenericTransformation() = default;

// For example, origin (10, 0, 0), angleZ 90 and factors 2, 1, 1 take local (11, 0, 0) to world
// (10, 2, 0): offset (1, 0, 0) is stretched to (2, 0, 0), then turned to (0, 2, 0).
void LVRUTLGenericTransformation::setFromParams(const ZURMathPoint& origin, double angleZ,
                                                double angleY, double angleX,
                                                const double* const scales) {
    origin_ = origin;
    const double k = ZURDegreeToRadian;
    const ZURMathTransformation t1 = RotationAbout(-k * angleZ, ZURMathVector(0.0, 0.0, 1.0));
    const ZURMathTransformation t2 = RotationAbout(-k * angleY, ZURMathVector(0.0, 1.0, 0.0));
    const ZURMathTransformation t3 = RotationAbout(k * angleX, ZURMathVector(1.0, 0.0, 0.0));
    // The transpose of a rotation is its inverse, so transposing this product below reverses both
    // the order of the turns and the sign of each angle.
    const ZURMathTransformation combined = t1 * (t2 * t3);
    // Built afresh at every call: a translation kept from the last set-up would have the new
    // scaling's own, (I - D) origin turned, added to it each time, until with a large origin it
    // overflowed.
    localToWorld_ = ZURMathTransformation(combined.GetMatrix().Transpose(), ZURMathVector());
    if (scales != nullptr) {
        const ZURMathAxis axes(origin_, ZURMathVector(1.0, 0.0, 0.0), ZURMathVector(0.0, 1.0, 0.0),
                               ZURMathVector(0.0, 0.0, 1.0));
        // As the right-hand factor, the scaling acts before the rotation, along the local axes.
        localToWorld_ = localToWorld_ * ZURMathTransformation(axes, scales);
    }
    // Inverted after the scaling is in, so that the way back undoes the factors too.
    worldToLocal_ = localToWorld_.Inverse();
    // Null scales write 1 here, replacing factors left by an earlier call.
    for (int i = 0; i < 3; ++i) {
        scales_[i] = scales != nullptr ? scales[i] : 1.0;
    }
}

double LVRUTLGenericTransformation::GetScale(int i) const {
    if (i < 0 || i > 2) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return scales_[i];
}

void LVRUTLGenericTransformation::transformPointLocalToWorld(const ZURMathPoint& in,
                                                             ZURMathPoint& out) const {
    out = MapAbout(origin_, localToWorld_, in);
}

void LVRUTLGenericTransformation::transformPointWorldToLocal(const ZURMathPoint& in,
                                                             ZURMathPoint& out) const {
    out = MapAbout(origin_, worldToLocal_, in);
}
