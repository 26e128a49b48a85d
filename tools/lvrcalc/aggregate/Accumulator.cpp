/*
 * Folds a run of values into two counters and four doubles, from which the answer is read at any
 * time. Add and Result have to be given the same function throughout, because the doubles mean
 * something different under each and nothing here records which one was used. Missing input is
 * counted and turned away before the switch, so that it does not spoil a running total.
 */
#include "aggregate/Accumulator.h"

#include <cmath>
#include <limits>

namespace lvrcalc {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Neumaier's summation: sum holds the rounded total, compensation what rounding lost.
void AddCompensated(double& sum, double& compensation, double value) {
    const double total = sum + value;
    // The smaller operand is the one that loses digits, so the larger is subtracted first: with
    // sum 1e16 and value 1, total rounds to 1e16, and (1e16 - 1e16) + 1 saves the 1 in
    // compensation.
    compensation +=
        std::fabs(sum) >= std::fabs(value) ? (sum - total) + value : (value - total) + sum;
    sum = total;
}

// An infinite total has no compensation to add (it would be a NaN).
double CompensatedTotal(double sum, double compensation) {
    return std::isfinite(sum) ? sum + compensation : sum;
}

}  // namespace

void Accumulator::Add(AggregateFunction function, double value, double weight) {
    const bool missing =
        std::isnan(value) || (function == AggregateFunction::WMean && std::isnan(weight));
    if (missing) {
        ++missing_;
        return;
    }
    ++present_;
    switch (function) {
        case AggregateFunction::Count:
        case AggregateFunction::CountMissing:
            return;
        case AggregateFunction::Sum:
        case AggregateFunction::Mean:
            AddCompensated(a_, b_, value);
            return;
        case AggregateFunction::WMean:
            AddCompensated(a_, b_, value * weight);
            AddCompensated(c_, d_, weight);
            return;
        case AggregateFunction::Min:
            // present_ already includes this value, so 1 marks the first one, which must replace
            // the initial 0.0; otherwise the minimum of 5 and 7 would be 0.
            a_ = present_ == 1 || value < a_ ? value : a_;
            return;
        case AggregateFunction::Max:
            a_ = present_ == 1 || value > a_ ? value : a_;
            return;
        case AggregateFunction::First:
            a_ = present_ == 1 ? value : a_;
            return;
        case AggregateFunction::Last:
            a_ = value;
            return;
        case AggregateFunction::StdDev: {
            // The deviation is taken before the mean moves and multiplied by the one after. For 2
            // then 4: the mean goes 2, 3 and b_ goes 0, 0 + 2 * (4 - 3) = 2, so Result gives
            // sqrt(2 / 1), about 1.41.
            const double deviation = value - a_;
            a_ += deviation / static_cast<double>(present_);
            b_ += deviation * (value - a_);
            return;
        }
    }
}

double Accumulator::Result(AggregateFunction function) const {
    // The counts come first because they have an answer, 0, even when no value was present; the
    // other functions give a NaN then.
    switch (function) {
        case AggregateFunction::Count:
            return static_cast<double>(present_);
        case AggregateFunction::CountMissing:
            return static_cast<double>(missing_);
        default:
            break;
    }
    if (present_ == 0) {
        return kNone;
    }
    switch (function) {
        case AggregateFunction::Sum:
            return CompensatedTotal(a_, b_);
        case AggregateFunction::Mean:
            return CompensatedTotal(a_, b_) / static_cast<double>(present_);
        case AggregateFunction::WMean: {
            const double weights = CompensatedTotal(c_, d_);
            return weights == 0.0 ? kNone : CompensatedTotal(a_, b_) / weights;
        }
        case AggregateFunction::StdDev:
            return present_ < 2 ? kNone : std::sqrt(b_ / static_cast<double>(present_ - 1));
        default:
            return a_;
    }
}

}  // namespace lvrcalc
