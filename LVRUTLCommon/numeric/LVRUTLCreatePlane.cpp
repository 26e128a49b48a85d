/*
 * Solves the equation for one coordinate with the other two at zero, and pairs that point with the
 * coefficients as normal.
 */
#include "LVRUTLCommon/numeric/LVRUTLCreatePlane.h"

ZURMathPlane LVRUTLCreatePlane::CreatePlaneFromCartesianParameters(double a, double b, double c,
                                                                   double d) {
    ZURMathPoint point;
    if (c != 0.0) {
        point.z = -d / c;
    } else if (b != 0.0) {
        point.y = -d / b;
    } else if (a != 0.0) {
        point.x = -d / a;
    }
    return ZURMathPlane(point, ZURMathVector(a, b, c));
}
