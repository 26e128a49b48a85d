// LVRUTLInterval: a pair of reals, a lower and an upper bound, as a depth or value range. No
// invariant is enforced: min may exceed max and either may be a NaN. A plain value; distinct
// intervals may be used on different threads at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API LVRUTLInterval {
public:
    LVRUTLInterval() = default;
    LVRUTLInterval(double min, double max) : min_(min), max_(max) {}
    LVRUTLInterval(const LVRUTLInterval&) = default;
    LVRUTLInterval& operator=(const LVRUTLInterval&) = default;
    virtual ~LVRUTLInterval();

    double GetMin() const { return min_; }
    double GetMax() const { return max_; }
    void SetMin(double min) { min_ = min; }
    void SetMax(double max) { max_ = max; }

private:
    double min_ = 0.0;
    double max_ = 0.0;
};
