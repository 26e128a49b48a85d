#include "LVRUTLCommon/platform/ZURMathTransformation.h"

#include <Eigen/Geometry>
#include <cmath>
#include <limits>

namespace {

using Matrix = Eigen::Matrix3d;
using Vector = Eigen::Vector3d;

Matrix ToEigen(const ZURMath3x3Matrix& matrix) {
    Matrix converted;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Copied by index, because Eigen stores matrices by column by default while the
            // platform type stores them by row.
            converted(row, col) = matrix(row, col);
        }
    }
    return converted;
}

ZURMath3x3Matrix ToPlatformMatrix(const Matrix& matrix) {
    ZURMath3x3Matrix converted;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            converted(row, col) = matrix(row, col);
        }
    }
    return converted;
}

Vector ToEigen(const ZURMathVector& vector) {
    return Vector(vector.x, vector.y, vector.z);
}

Vector ToEigen(const ZURMathPoint& point) {
    return Vector(point.x, point.y, point.z);
}

ZURMathVector ToPlatformVector(const Vector& vector) {
    return ZURMathVector(vector.x(), vector.y(), vector.z());
}

ZURMathTransformation NaNTransformation() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return ZURMathTransformation(ToPlatformMatrix(Matrix::Constant(nan)),
                                 ZURMathVector(nan, nan, nan));
}

// The transformation p -> linear * (p - fixed) + fixed.
ZURMathTransformation AboutFixedPoint(const Matrix& linear, const Vector& fixed) {
    // Multiplying out gives linear * p + (fixed - linear * fixed). Doubling about x = 1 has
    // translation 1 - 2 = -1, so 1 maps to 2 - 1 = 1 and stays put.
    return ZURMathTransformation(ToPlatformMatrix(linear),
                                 ToPlatformVector(fixed - linear * fixed));
}

// The inverse of linear, false when it has none (singular, or holding a value that is not
// finite). Its columns are first brought to magnitudes near 1 by powers of two: the determinant
// of a matrix with large or small columns under- or overflows (a scaling by 1e120 along each axis
// has the determinant 1e360) although its inverse is plain. The scaling is exact and the
// cofactors and determinant scale with it, so where nothing under- or overflows the inverse is
// the one of the matrix as it stands, to the bit.
bool InvertLinear(const Matrix& linear, Matrix& inverse) {
    if (!linear.allFinite()) {
        return false;
    }
    Matrix balanced;
    int exponents[3];
    for (int col = 0; col < 3; ++col) {
        std::frexp(linear.col(col).cwiseAbs().maxCoeff(), &exponents[col]);
        for (int row = 0; row < 3; ++row) {
            balanced(row, col) = std::ldexp(linear(row, col), -exponents[col]);
        }
    }
    const double determinant = balanced.determinant();
    if (determinant == 0.0 || !std::isfinite(determinant)) {
        return false;
    }
    // linear = balanced * diag(2^e), so its inverse is diag(2^-e) * balanced^-1.
    const Matrix balancedInverse = balanced.inverse();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            inverse(row, col) = std::ldexp(balancedInverse(row, col), -exponents[row]);
        }
    }
    return inverse.allFinite();
}

}  // namespace

ZURMathTransformation::ZURMathTransformation(const double& angle, const ZURMathLine& axis) {
    const Vector direction = ToEigen(axis.direction_);
    const double length = direction.norm();
    // The negated comparison also catches a NaN length, for which length <= 0.0 would be false.
    if (!(length > 0.0) || !std::isfinite(length)) {
        *this = NaNTransformation();
        return;
    }
    // AngleAxisd expects a unit axis, hence the division by the length.
    const Matrix rotation = Eigen::AngleAxisd(angle, direction / length).toRotationMatrix();
    *this = AboutFixedPoint(rotation, ToEigen(axis.point_));
}

ZURMathTransformation::ZURMathTransformation(const ZURMath3x3Matrix& linear,
                                             const ZURMathVector& translation)
    : linear_(linear), translation_(translation) {}

ZURMathTransformation::ZURMathTransformation(const ZURMathAxis& axis, const double* const ratios) {
    if (ratios == nullptr) {
        // The members' default values already form the identity.
        return;
    }
    Matrix directions;
    for (int col = 0; col < 3; ++col) {
        directions.col(col) = ToEigen(axis.directions_[col]);
    }
    if (directions.determinant() == 0.0) {
        *this = NaNTransformation();
        return;
    }
    const Vector factors(ratios[0], ratios[1], ratios[2]);
    // Read from the right: the inverse gives coordinates along the directions, the factors scale
    // them, and directions leads back to space. The directions' lengths cancel: with (2, 0, 0) and
    // ratio 3, x = 4 becomes 2, then 6, then 12.
    const Matrix scaling = directions * factors.asDiagonal() * directions.inverse();
    *this = AboutFixedPoint(scaling, ToEigen(axis.origin_));
}

ZURMathTransformation ZURMathTransformation::Inverse() const {
    Matrix inverse;
    if (!InvertLinear(ToEigen(linear_), inverse)) {
        return NaNTransformation();
    }
    return ZURMathTransformation(ToPlatformMatrix(inverse),
                                 ToPlatformVector(-(inverse * ToEigen(translation_))));
}

ZURMathTransformation operator*(const ZURMathTransformation& left,
                                const ZURMathTransformation& right) {
    const Matrix leftLinear = ToEigen(left.GetMatrix());
    // From left(right(p)): the right translation passes through the left linear part before the
    // left translation is added.
    const Vector translation =
        leftLinear * ToEigen(right.GetTranslation()) + ToEigen(left.GetTranslation());
    return ZURMathTransformation(ToPlatformMatrix(leftLinear * ToEigen(right.GetMatrix())),
                                 ToPlatformVector(translation));
}

ZURMathVector operator*(const ZURMathTransformation& transformation, const ZURMathVector& vector) {
    return ToPlatformVector(ToEigen(transformation.GetMatrix()) * ToEigen(vector));
}
