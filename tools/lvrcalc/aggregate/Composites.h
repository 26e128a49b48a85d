// Downhole composites: per hole, regular intervals of one length, each holding the
// length-weighted aggregates of the samples' parts that fall inside it. HoleSamples collects a
// hole's samples (in blocks, merged in input order like GroupTable); ComputeHoleComposites computes
// its composites over an LVRUTLIntervalList. Plain data; one thread at a time.
#pragma once

#include "aggregate/AggregateDefinition.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lvrcalc {

struct CompositeSettings {
    double length = 0.0;          // > 0 and finite
    std::optional<double> start;  // --composite-start; otherwise each hole's smallest from
    double minCoverage = 0.5;     // a composite covered less than this share of length is dropped
    std::vector<AggregateFunction> functions;  // each FunctionInfo(...).composite
};

// The samples of one hole: from, to and per aggregate the value and weight (NaN: missing).
class HoleSamples {
public:
    explicit HoleSamples(std::size_t aggregates) : aggregates_(aggregates) {}

    // Appends a sample; values and weights hold one entry per aggregate.
    void Add(double from, double to, const double* values, const double* weights);
    // Appends later's samples, which follow these in the input.
    void Merge(const HoleSamples& later);

    std::size_t size() const { return from_.size(); }
    double from(std::size_t sample) const { return from_[sample]; }
    double to(std::size_t sample) const { return to_[sample]; }
    double value(std::size_t sample, std::size_t aggregate) const {
        return values_[sample * aggregates_ + aggregate];
    }
    double weight(std::size_t sample, std::size_t aggregate) const {
        return weights_[sample * aggregates_ + aggregate];
    }

private:
    std::size_t aggregates_;
    std::vector<double> from_;
    std::vector<double> to_;
    std::vector<double> values_;
    std::vector<double> weights_;
};

struct Composite {
    double from;
    double to;
    double covered;               // the length of the samples' parts inside [from, to)
    std::vector<double> results;  // per aggregate; a NaN when it has none
};

struct HoleComposites {
    std::vector<Composite> composites;  // from the top down, the dropped ones left out
    // Samples that take no part: from or to missing, or from not below to.
    std::uint64_t unusable = 0;
};

// The composites of one hole: [start + i * length, start + (i + 1) * length) for i from 0 up to
// the first that reaches the hole's largest to. The samples are taken from the top down (by
// from, then to; ties in input order); a sample that straddles a boundary contributes to both
// sides by its overlap, which is its weight (times WEIGHT for wmean) for mean and wmean. A
// composite that no sample covers (a gap) or that is covered less than minCoverage of length is
// left out. False, with out's composites empty, when a hole would need more than ten million
// composites (a length or depth mistyped).
bool ComputeHoleComposites(const HoleSamples& samples, const CompositeSettings& settings,
                           HoleComposites* out);

}  // namespace lvrcalc
