// ZURMathVector: a direction or displacement with public components x, y and z, read and written
// directly. A plain value; distinct vectors may be used on different threads at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API ZURMathVector {
public:
    constexpr ZURMathVector() = default;
    constexpr ZURMathVector(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
