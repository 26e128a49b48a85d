// Accumulator: what one group has seen of one aggregate, enough to answer its function. Values
// are taken in one at a time, in input order, so that an answer depends on the values and their
// order alone. Sums are compensated (Neumaier), the spread is Welford's. A plain value; one
// thread at a time.
#pragma once

#include "aggregate/AggregateDefinition.h"

#include <cstdint>

namespace lvrcalc {

class Accumulator {
public:
    // Takes in one record's value (a NaN: missing) and, for wmean, its weight (a NaN: the
    // record counts as missing). count, count_missing, first and last need no number: the
    // caller hands them any value but a NaN for a value that is present.
    void Add(AggregateFunction function, double value, double weight = 1.0);
    // The function's answer; a NaN when there is none: no value (a sum of none included, as in
    // SQL), a spread of fewer than two values, a weighted mean whose weights add up to 0.
    double Result(AggregateFunction function) const;

    std::uint64_t present() const { return present_; }
    std::uint64_t missing() const { return missing_; }

private:
    std::uint64_t present_ = 0;
    std::uint64_t missing_ = 0;
    // By function: sum and mean: a compensated sum in a, b; wmean: the weighted values' in a, b
    // and the weights' in c, d; min, max, first, last: the value in a; stddev: the mean in a
    // and the sum of squared deviations in b.
    double a_ = 0.0;
    double b_ = 0.0;
    double c_ = 0.0;
    double d_ = 0.0;
};

}  // namespace lvrcalc
