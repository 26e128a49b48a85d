// LVRUTLIntervalList: an ordered list of intervals, filled by hand or generated from a range,
// that finds the first interval holding a value (closed below, open above) by a linear scan.
// Nothing sorts, merges or validates the intervals. The list owns copies of its intervals; it may
// be read by several threads at once while nobody modifies it.
#pragma once

#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/numeric/LVRUTLInterval.h"

class LVRUTL_API LVRUTLIntervalList {
public:
    // FindIndex's answer when no interval holds the value.
    static constexpr unsigned long long kNotFound = ~0ULL;

    LVRUTLIntervalList() = default;
    LVRUTLIntervalList(const LVRUTLIntervalList&) = default;
    // Replaces the contents by copies of other's intervals, in order; self-assignment is a no-op.
    // On running out of memory the list keeps what it held.
    LVRUTLIntervalList& operator=(const LVRUTLIntervalList& other);
    virtual ~LVRUTLIntervalList();

    // Appends (min, max) at the end, unchecked.
    void AddInterval(double min, double max);
    void Clear();

    // Appends the intervals (a, a + step) from a = min on, each starting exactly where the last
    // one ended (the sum is carried), up to and including the first whose upper bound exceeds
    // max; so max lies in the last one. Never clears. The series is appended whole or not at
    // all: nothing is appended when max >= min does not hold, when a bound or the step is not
    // finite, when the step is not positive, when a sum stops growing (a + step == a; known
    // before anything is made when it does so at min or at max), or when the memory for the
    // series cannot be had (room for about (max - min) / step + 1 intervals, 24 bytes each, is
    // reserved before the first is made).
    void CreateFromIncrementSize(double min, double max, double step);
    // Appends count intervals (min + i * step, min + (i + 1) * step), step = (max - min) / count,
    // each bound computed as the integer times step, plus min; max itself lies in none of them.
    // Never clears. Appends nothing when count < 1 or when the memory for count intervals cannot
    // be had; bounds that are not finite are used as they are.
    void CreateFromIntervalCount(double min, double max, int count);

    // The index of the first interval i with min_i <= value < max_i, or kNotFound (a NaN value
    // is in none). The flag has no effect. A linear scan: about half a nanosecond per interval
    // passed over.
    [[nodiscard]] unsigned long long FindIndex(double value, bool flag) const;
    // The interval at index, which must be below NumberIntervals() (not tested).
    const LVRUTLInterval& Get(unsigned long long index) const;
    // Stores the bounds of the interval at index through min and max; writes nothing when index
    // is not below NumberIntervals().
    void GetInterval(unsigned long long index, double* min, double* max) const;
    unsigned long long NumberIntervals() const;

private:
    // Makes room for count more intervals (count may be an estimate, an infinity included);
    // false, with the list as it was, when the storage cannot be had.
    bool ReserveMore(double count);

    std::vector<LVRUTLInterval> intervals_;
};
