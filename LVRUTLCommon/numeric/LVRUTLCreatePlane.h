// LVRUTLCreatePlane: builds a platform plane from the coefficients of the Cartesian equation
// a x + b y + c z + d = 0. Stateless; any thread may call it, and the plane returned belongs to
// the caller.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURMathPlane.h"

class LVRUTL_API LVRUTLCreatePlane {
public:
    LVRUTLCreatePlane() = default;
    LVRUTLCreatePlane& operator=(const LVRUTLCreatePlane&) { return *this; }
    LVRUTLCreatePlane& operator=(LVRUTLCreatePlane&&) noexcept { return *this; }

    // The plane with normal (a, b, c), as given (not normalised), through the point where it
    // crosses the z axis, else the y axis, else the x axis (a NaN coefficient counts as not
    // zero). With a, b and c all zero there is no plane: the result is the degenerate plane
    // through (0, 0, 0) with the zero normal, which the caller recognises by that normal.
    static ZURMathPlane CreatePlaneFromCartesianParameters(double a, double b, double c, double d);
};
