// ZURMathTransformation: an affine transformation of space, a 3x3 linear part and a translation,
// mapping p to linear * p + translation. Rotations are right-handed (a positive angle turns
// counter-clockwise seen from the tip of the axis), matrices act on column vectors, and A * B
// applies B first. A plain value; distinct transformations may be used on different threads at
// once.
//
// Degenerate input never fails loudly: a rotation about a zero or non-finite direction, a
// scaling along linearly dependent directions and the inverse of a singular linear part give a
// transformation whose every element is a NaN, so that whatever it maps comes out as NaN.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURMath3x3Matrix.h"
#include "LVRUTLCommon/platform/ZURMathAxis.h"
#include "LVRUTLCommon/platform/ZURMathLine.h"
#include "LVRUTLCommon/platform/ZURMathVector.h"

class LVRUTL_API ZURMathTransformation {
public:
    // The identity.
    ZURMathTransformation() = default;
    // The rotation by angle (radians) about axis: the line's point stays fixed and the turn is
    // right-handed about its direction, whatever that direction's length.
    ZURMathTransformation(const double& angle, const ZURMathLine& axis);
    // The transformation with that linear part and that translation.
    ZURMathTransformation(const ZURMath3x3Matrix& linear, const ZURMathVector& translation);
    // The scaling by ratios[0], ratios[1] and ratios[2] along the axis system's three directions,
    // about its origin (which stays fixed). A zero ratio flattens space along its direction; a
    // null ratios is the identity.
    ZURMathTransformation(const ZURMathAxis& axis, const double* const ratios);

    const ZURMath3x3Matrix& GetMatrix() const { return linear_; }
    // Replaces the linear part; the translation stays as it is.
    void SetMatrix(const ZURMath3x3Matrix& linear) { linear_ = linear; }
    const ZURMathVector& GetTranslation() const { return translation_; }

    // The inverse transformation; all NaN when the linear part has no inverse (it is singular or
    // holds a value that is not finite). The inverse of the linear part does not depend on the
    // translation: a translation that is not finite gives an inverse whose translation is not
    // finite either, and whose linear part is the linear part's inverse all the same.
    ZURMathTransformation Inverse() const;

private:
    ZURMath3x3Matrix linear_;
    ZURMathVector translation_;
};

// The product: right first, then left.
LVRUTL_API ZURMathTransformation operator*(const ZURMathTransformation& left,
                                           const ZURMathTransformation& right);
// The linear part applied to the vector; the translation plays no part.
LVRUTL_API ZURMathVector operator*(const ZURMathTransformation& transformation,
                                   const ZURMathVector& vector);
