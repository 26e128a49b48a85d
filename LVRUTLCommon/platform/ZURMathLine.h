// ZURMathLine: the line through a point along a direction, as the axis of a rotation. Nothing
// is normalised: the direction is kept as given. A plain value; distinct lines may be used on
// different threads at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURMathPoint.h"
#include "LVRUTLCommon/platform/ZURMathVector.h"

class LVRUTL_API ZURMathLine {
public:
    ZURMathLine(const ZURMathPoint& point, const ZURMathVector& direction)
        : point_(point), direction_(direction) {}

private:
    friend class ZURMathTransformation;

    ZURMathPoint point_;
    ZURMathVector direction_;
};
