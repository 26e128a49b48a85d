// ZURMathPlane: the plane through a point with a normal vector. The normal is kept exactly as
// given: neither normalised nor checked, so a zero normal gives a degenerate plane that reports
// (0, 0, 0) from GetNormal(). A plain value; distinct planes may be used on different threads at
// once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURMathPoint.h"
#include "LVRUTLCommon/platform/ZURMathVector.h"

class LVRUTL_API ZURMathPlane {
public:
    ZURMathPlane(const ZURMathPoint& origin, const ZURMathVector& normal)
        : origin_(origin), normal_(normal) {}

    const ZURMathPoint& GetOrigin() const { return origin_; }
    const ZURMathVector& GetNormal() const { return normal_; }

private:
    ZURMathPoint origin_;
    ZURMathVector normal_;
};
