// Fuzz target: the cubic spline and the interval list's generators, from arbitrary doubles (NaN,
// infinities, denormals, unsorted and repeated values). The input is a header word (the counts
// of x and y values, whether x is made ascending), the x and y values, query positions, then the
// generators' bounds, step, count and a probe value. Besides the sanitizers and the timeout (the
// generators must stop), every answer must keep the contract: a refused spline answers NaN, a
// built one passes exactly through its end points; a generated series is contiguous and holds
// its bounds as documented.

#include "FuzzInput.h"

#include "LVRUTLCommon/numeric/LVRUTLCubicSpline.h"
#include "LVRUTLCommon/numeric/LVRUTLIntervalList.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using lvrfuzz::ByteReader;
using lvrfuzz::Require;

constexpr int kQueries = 8;
// Series of more than this many intervals are shrunk or left out, so that every run takes
// microseconds and stays within the fuzzer's memory limit (the unit tests cover long series);
// refusals and bad values always go through.
constexpr double kSmallSeries = 1024;
// An increment series estimated at least this many steps long is more than a vector can count:
// it is refused before anything is allocated.
constexpr double kSurelyRefused = 1e18;

bool WithinSplineLimits(const std::vector<double>& x, const std::vector<double>& y) {
    if (x.size() != y.size() || x.size() < 2) {
        return false;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || (i > 0 && !(x[i - 1] < x[i]))) {
            return false;
        }
    }
    return true;
}

void FuzzSpline(ByteReader& in, std::uint32_t header) {
    const std::size_t xCount = header & 0x3f;
    const std::size_t yCount = (header >> 6) & 0x3f;
    const bool ascending = (header >> 12) & 1;
    std::vector<double> x;
    double sum = 0.0;
    for (std::size_t i = 0; i < xCount; ++i) {
        const double r = in.Real();
        sum += std::fabs(r);
        x.push_back(ascending ? sum : r);
    }
    std::vector<double> y;
    for (std::size_t i = 0; i < yCount; ++i) {
        y.push_back(in.Real());
    }
    LVRUTLCubicSpline spline;
    spline.setPoints(x, y);
    Require(!spline.isValid() || WithinSplineLimits(x, y), "a spline is built only within limits");
    for (int i = 0; i < kQueries; ++i) {
        const double v = in.Real();
        const double value = spline[v];
        Require(spline.isValid() || std::isnan(value), "a refused spline answers NaN");
        Require(!std::isnan(v) || std::isnan(value), "a NaN position gives NaN");
    }
    if (spline.isValid()) {
        Require(spline[x.front()] == y.front(), "the spline passes through its first point");
        Require(spline[x.back()] == y.back(), "the spline passes through its last point");
    }
}

// Each interval starts where the last one ended; the first starts at min, max lies in the last.
void CheckIncrementSeries(const LVRUTLIntervalList& list, double min, double max) {
    const unsigned long long n = list.NumberIntervals();
    if (n == 0) {
        return;
    }
    Require(list.Get(0).GetMin() == min, "the series starts at min");
    Require(list.Get(n - 1).GetMax() > max, "the last interval ends beyond max");
    Require(list.FindIndex(max, false) == n - 1, "max lies in the last interval");
    for (unsigned long long i = 1; i < n; ++i) {
        Require(list.Get(i).GetMin() == list.Get(i - 1).GetMax(), "the sum is carried");
        Require(list.Get(i - 1).GetMax() <= max, "only the last interval passes max");
    }
}

void CheckFindIndex(const LVRUTLIntervalList& list, double value) {
    const unsigned long long found = list.FindIndex(value, false);
    Require(found == list.FindIndex(value, true), "the flag changes nothing");
    const unsigned long long n = list.NumberIntervals();
    if (found != LVRUTLIntervalList::kNotFound) {
        Require(found < n, "the index is in range");
        const LVRUTLInterval& holder = list.Get(found);
        Require(holder.GetMin() <= value && value < holder.GetMax(), "the interval holds it");
    }
    const unsigned long long scanned = found == LVRUTLIntervalList::kNotFound ? n : found;
    for (unsigned long long i = 0; i < scanned; ++i) {
        const LVRUTLInterval& before = list.Get(i);
        Require(!(before.GetMin() <= value && value < before.GetMax()), "the first holder wins");
    }
    double min = -1.0;
    double max = -1.0;
    list.GetInterval(n, &min, &max);
    Require(min == -1.0 && max == -1.0, "out of range writes nothing");
}

// Whether the increment form would make a long series that may be kept: more than kSmallSeries
// intervals and fewer than kSurelyRefused.
bool LongKeptSeries(double min, double max, double step) {
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step) || !(step > 0.0)) {
        return false;
    }
    const double estimate = max / step - min / step;  // as the generator estimates it
    return estimate > kSmallSeries && estimate < kSurelyRefused;
}

void FuzzIntervals(ByteReader& in) {
    const double min = in.Real();
    const double max = in.Real();
    const double step = in.Real();
    std::int32_t count = in.Int();
    const double probe = in.Real();
    if (count > kSmallSeries) {
        count %= static_cast<std::int32_t>(kSmallSeries);
    }
    LVRUTLIntervalList list;
    if (!LongKeptSeries(min, max, step)) {
        list.CreateFromIncrementSize(min, max, step);
    }
    CheckIncrementSeries(list, min, max);
    CheckFindIndex(list, probe);
    list.Clear();
    list.CreateFromIntervalCount(min, max, count);
    Require(list.NumberIntervals() == (count >= 1 ? static_cast<unsigned long long>(count) : 0),
            "the count form appends count intervals");
    CheckFindIndex(list, probe);
    LVRUTLIntervalList copy;
    copy = list;
    Require(copy.NumberIntervals() == list.NumberIntervals(), "assignment copies");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::uint32_t header = static_cast<std::uint32_t>(in.Int());
    FuzzSpline(in, header);
    FuzzIntervals(in);
    return 0;
}
