// ZURMathAxis: an axis system, an origin and three direction vectors, along which a
// transformation scales. The directions are kept as given (they need not be of unit length). A
// plain value; distinct axis systems may be used on different threads at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURMathPoint.h"
#include "LVRUTLCommon/platform/ZURMathVector.h"

class LVRUTL_API ZURMathAxis {
public:
    ZURMathAxis(const ZURMathPoint& origin, const ZURMathVector& first, const ZURMathVector& second,
                const ZURMathVector& third)
        : origin_(origin), directions_{first, second, third} {}

private:
    friend class ZURMathTransformation;

    ZURMathPoint origin_;
    ZURMathVector directions_[3];
};
