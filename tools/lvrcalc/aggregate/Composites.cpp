#include "aggregate/Composites.h"

#include "aggregate/Accumulator.h"

#include "LVRUTLCommon/numeric/LVRUTLIntervalList.h"

#include <algorithm>
#include <cmath>

namespace lvrcalc {
namespace {

// More composites in one hole than any drilled hole needs: a length or a depth mistyped, whose
// composites would not fit in memory.
constexpr double kMaxComposites = 1e7;

bool Usable(const HoleSamples& samples, std::size_t sample) {
    return samples.from(sample) < samples.to(sample);  // false for a NaN too
}

// The usable samples from the top down: by from, then to, ties in input order.
std::vector<std::size_t> TopDown(const HoleSamples& samples, std::uint64_t* unusable) {
    std::vector<std::size_t> order;
    order.reserve(samples.size());
    for (std::size_t sample = 0; sample < samples.size(); ++sample) {
        if (Usable(samples, sample)) {
            order.push_back(sample);
        }
    }
    *unusable = samples.size() - order.size();
    std::stable_sort(order.begin(), order.end(), [&samples](std::size_t a, std::size_t b) {
        return samples.from(a) < samples.from(b) ||
               (samples.from(a) == samples.from(b) && samples.to(a) < samples.to(b));
    });
    return order;
}

// A composite's mean is weighted by the lengths its samples cover, so it accumulates as a
// weighted mean; the other functions as they are.
AggregateFunction AccumulatedAs(AggregateFunction function) {
    return function == AggregateFunction::Mean ? AggregateFunction::WMean : function;
}

}  // namespace

void HoleSamples::Add(double from, double to, const double* values, const double* weights) {
    from_.push_back(from);
    to_.push_back(to);
    values_.insert(values_.end(), values, values + aggregates_);
    weights_.insert(weights_.end(), weights, weights + aggregates_);
}

void HoleSamples::Merge(const HoleSamples& later) {
    from_.insert(from_.end(), later.from_.begin(), later.from_.end());
    to_.insert(to_.end(), later.to_.begin(), later.to_.end());
    values_.insert(values_.end(), later.values_.begin(), later.values_.end());
    weights_.insert(weights_.end(), later.weights_.begin(), later.weights_.end());
}

bool ComputeHoleComposites(const HoleSamples& samples, const CompositeSettings& settings,
                           HoleComposites* out) {
    out->composites.clear();
    out->unusable = 0;
    const std::vector<std::size_t> order = TopDown(samples, &out->unusable);
    if (order.empty()) {
        return true;
    }
    const double length = settings.length;
    const double start = settings.start.value_or(samples.from(order.front()));
    double end = start;
    for (const std::size_t sample : order) {
        end = std::max(end, samples.to(sample));
    }
    const double needed = std::ceil((end - start) / length);
    if (!(needed <= kMaxComposites)) {
        return false;
    }
    // Bounds computed as start + i * length, as a user would compute them: the list's generators
    // carry a sum (which drifts for a length such as 0.1) or divide the range anew.
    LVRUTLIntervalList intervals;
    const auto count = static_cast<std::size_t>(needed);
    for (std::size_t i = 0; i < count; ++i) {
        intervals.AddInterval(start + static_cast<double>(i) * length,
                              start + static_cast<double>(i + 1) * length);
    }

    const std::size_t width = settings.functions.size();
    std::vector<Accumulator> accumulators(count * width);
    std::vector<double> covered(count, 0.0);
    for (const std::size_t sample : order) {
        const double from = std::max(samples.from(sample), start);
        const double to = samples.to(sample);
        if (!(from < to)) {
            continue;  // above --composite-start
        }
        for (unsigned long long i = intervals.FindIndex(from, false); i < count; ++i) {
            const LVRUTLInterval& interval = intervals.Get(i);
            if (interval.GetMin() >= to) {
                break;
            }
            const double overlap =
                std::min(to, interval.GetMax()) - std::max(from, interval.GetMin());
            if (!(overlap > 0.0)) {
                continue;
            }
            covered[i] += overlap;
            for (std::size_t a = 0; a < width; ++a) {
                const AggregateFunction function = settings.functions[a];
                const double weight = function == AggregateFunction::WMean
                                          ? overlap * samples.weight(sample, a)
                                          : overlap;
                accumulators[i * width + a].Add(AccumulatedAs(function), samples.value(sample, a),
                                                weight);
            }
        }
    }

    for (std::size_t i = 0; i < count; ++i) {
        if (!(covered[i] > 0.0) || covered[i] < settings.minCoverage * length) {
            continue;
        }
        Composite composite{intervals.Get(i).GetMin(), intervals.Get(i).GetMax(), covered[i], {}};
        composite.results.reserve(width);
        for (std::size_t a = 0; a < width; ++a) {
            composite.results.push_back(
                accumulators[i * width + a].Result(AccumulatedAs(settings.functions[a])));
        }
        out->composites.push_back(std::move(composite));
    }
    return true;
}

}  // namespace lvrcalc
