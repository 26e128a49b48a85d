// ZURMathPoint: a point of space with public coordinates x, y and z, read and written directly.
// A plain value; distinct points may be used on different threads at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API ZURMathPoint {
public:
    constexpr ZURMathPoint() = default;
    constexpr ZURMathPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
