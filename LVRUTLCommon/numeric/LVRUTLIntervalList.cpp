/*
 * Keeps intervals in the order they were added, generates regular series of them and finds the one
 * that holds a value. Both generators settle the number of intervals first and hand it to
 * AppendSeries with a function that makes each one, so a refused series, or one too large for the
 * memory, leaves the list as it was. They append to what the list holds; Clear must be called
 * first for a fresh series.
 */
#include "LVRUTLCommon/numeric/LVRUTLIntervalList.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// The number of intervals that CreateFromIncrementSize appends, found by the very sums it
// carries, or 0 when the series is refused: bad bounds or step, a sum that stops growing, or
// more than the limit. At most kMaxGeneratedIntervals + 1 additions.
unsigned long long IncrementSeriesLength(double min, double max, double step) {
    // The comparisons are negated so that a NaN, which fails each of them, is refused too.
    if (!(max >= min) || !std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step) ||
        !(step > 0.0)) {
        return 0;
    }
    unsigned long long count = 0;
    double a = min;
    while (true) {
        const double b = a + step;
        ++count;
        // A step too small to change a would otherwise loop forever.
        if (!(b > a) || count > LVRUTLIntervalList::kMaxGeneratedIntervals) {
            return 0;
        }
        // The series ends with the first upper bound beyond max, so max itself lies inside the
        // last interval: 0 to 1 by 0.5 counts 3, the last being 1 to 1.5.
        if (!(max >= b)) {
            return count;
        }
        a = b;
    }
}

}  // namespace

LVRUTLIntervalList& LVRUTLIntervalList::operator=(const LVRUTLIntervalList& other) {
    if (this == &other) {
        return *this;
    }
    try {
        // Copied aside first, so that a failed allocation cannot leave a half-filled list.
        std::vector<LVRUTLInterval> copy(other.intervals_);
        intervals_.swap(copy);
    } catch (const std::exception&) {
        // Out of memory: the list keeps what it held.
    }
    return *this;
}

LVRUTLIntervalList::~LVRUTLIntervalList() = default;

void LVRUTLIntervalList::AddInterval(double min, double max) {
    try {
        intervals_.emplace_back(min, max);
    } catch (const std::exception&) {
        // Out of memory: nothing appended.
    }
}

void LVRUTLIntervalList::Clear() {
    intervals_.clear();
}

// Reserves all the room before the first push_back, so the append happens completely or not at
// all. Asking for at least twice the old capacity keeps many short series from reallocating each
// time. interval is called with i ascending from 0, which CreateFromIncrementSize relies on.
template <typename MakeInterval>
void LVRUTLIntervalList::AppendSeries(unsigned long long count, MakeInterval interval) {
    const std::size_t needed = intervals_.size() + count;
    if (needed > intervals_.capacity()) {
        try {
            intervals_.reserve(std::max(needed, 2 * intervals_.capacity()));
        } catch (const std::exception&) {
            return;
        }
    }
    for (unsigned long long i = 0; i < count; ++i) {
        intervals_.push_back(interval(i));
    }
}

void LVRUTLIntervalList::CreateFromIncrementSize(double min, double max, double step) {
    const unsigned long long count = IncrementSeriesLength(min, max, step);
    double a = min;
    AppendSeries(count, [&a, step](unsigned long long) {
        const double b = a + step;
        const LVRUTLInterval interval(a, b);
        // Carries the upper bound over as the next lower bound, so neighbours meet exactly, and
        // repeats the sums that were counted.
        a = b;
        return interval;
    });
}

void LVRUTLIntervalList::CreateFromIntervalCount(double min, double max, int count) {
    if (count < 1 || static_cast<unsigned long long>(count) > kMaxGeneratedIntervals) {
        return;
    }
    // Bounds are computed from the index, so rounding does not build up: 0 to 1 in 4 parts gives
    // step 0.25, and interval 2 runs from 0.5 to 0.75.
    const double step = (max - min) / count;
    AppendSeries(static_cast<unsigned long long>(count), [min, step](unsigned long long i) {
        return LVRUTLInterval(static_cast<double>(i) * step + min,
                              static_cast<double>(i + 1) * step + min);
    });
}

// A linear scan in which the first match wins when intervals overlap. The upper bound is excluded,
// so a shared bound belongs to the interval that starts there; a NaN is never found.
unsigned long long LVRUTLIntervalList::FindIndex(double value, bool /*flag*/) const {
    for (std::size_t i = 0; i < intervals_.size(); ++i) {
        if (intervals_[i].GetMin() <= value && value < intervals_[i].GetMax()) {
            return i;
        }
    }
    return kNotFound;
}

// index must be below NumberIntervals(), as it is not checked; the reference lasts only until the
// list changes.
const LVRUTLInterval& LVRUTLIntervalList::Get(unsigned long long index) const {
    return intervals_[index];
}

void LVRUTLIntervalList::GetInterval(unsigned long long index, double* min, double* max) const {
    // Past the end, min and max keep the caller's values.
    if (index >= intervals_.size()) {
        return;
    }
    *min = intervals_[index].GetMin();
    *max = intervals_[index].GetMax();
}

unsigned long long LVRUTLIntervalList::NumberIntervals() const {
    return intervals_.size();
}
