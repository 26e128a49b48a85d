#include "LVRUTLCommon/numeric/LVRUTLIntervalList.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <vector>

namespace {

// Whether CreateFromIncrementSize can make a series at all: ordered finite bounds, a finite step,
// and sums that grow at both ends. A sum that stops growing at min stops the first step; one that
// stops at max stops them all before the end, since rounding is monotone: a sum a <= max gives
// a + step no larger than max + step rounds to, which is max itself. So a hopeless step is
// refused before any storage is asked for (sums may still stop in between, by a tie in the
// rounding, and are refused on the way).
bool IsIncrementSeries(double min, double max, double step) {
    return max >= min && std::isfinite(min) && std::isfinite(max) && std::isfinite(step) &&
           min + step > min && max + step > max;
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

bool LVRUTLIntervalList::ReserveMore(double count) {
    const std::size_t room = intervals_.max_size() - intervals_.size();
    if (!(count <= static_cast<double>(room))) {
        return false;
    }
    const std::size_t needed = intervals_.size() + static_cast<std::size_t>(count);
    if (needed <= intervals_.capacity()) {
        return true;
    }
    try {
        intervals_.reserve(std::max(needed, 2 * intervals_.capacity()));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The length is only estimated before the series is made: rounding of the carried sums may make
// each one grow by up to twice the step, or by less than the step, so the storage may still have
// to grow on the way. A sum that stops growing, or storage that runs out, takes the intervals of
// this call away again.
void LVRUTLIntervalList::CreateFromIncrementSize(double min, double max, double step) {
    // max - min itself may overflow where the series is short (-2^1023 to 2^1023 by 2^1022).
    if (!IsIncrementSeries(min, max, step) ||
        !ReserveMore(std::floor(max / step - min / step) + 1.0)) {
        return;
    }
    const std::size_t before = intervals_.size();
    try {
        for (double a = min;;) {
            const double b = a + step;
            if (!(b > a)) {
                break;
            }
            intervals_.emplace_back(a, b);
            if (!(max >= b)) {
                return;
            }
            a = b;
        }
    } catch (const std::exception&) {
        // Out of memory: the series is refused whole, as below.
    }
    intervals_.erase(intervals_.begin() + static_cast<std::ptrdiff_t>(before), intervals_.end());
}

void LVRUTLIntervalList::CreateFromIntervalCount(double min, double max, int count) {
    if (count < 1 || !ReserveMore(count)) {
        return;
    }
    const double step = (max - min) / count;
    for (int i = 0; i < count; ++i) {
        intervals_.emplace_back(static_cast<double>(i) * step + min,
                                static_cast<double>(i + 1) * step + min);
    }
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
