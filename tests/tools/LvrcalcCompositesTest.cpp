// Downhole composites as a unit, on a hole computed by hand: samples that straddle a boundary,
// a gap, a short last composite, samples in any order, missing grades and --composite-start.

#include "aggregate/Composites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using lvrcalc::AggregateFunction;
using lvrcalc::Composite;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// mean(cu), wmean(cu, density), count(cu), count_missing(cu), max(cu), first(cu).
lvrcalc::CompositeSettings Settings(double length) {
    lvrcalc::CompositeSettings settings;
    settings.length = length;
    settings.functions = {AggregateFunction::Mean,  AggregateFunction::WMean,
                          AggregateFunction::Count, AggregateFunction::CountMissing,
                          AggregateFunction::Max,   AggregateFunction::First};
    return settings;
}

void AddSample(lvrcalc::HoleSamples& hole, double from, double to, double cu, double density) {
    const double values[] = {cu, cu, cu, cu, cu, cu};
    const double weights[] = {1, density, 1, 1, 1, 1};
    hole.Add(from, to, values, weights);
}

// The hole, in no order: 0-1.5 cu 1 (density 2), 1.5-2.5 cu 2 (density 4, across 2), 2.5-3 cu
// missing, a gap from 3 to 5, 5-6 cu 4, 6-6.75 cu 3, and two samples that cannot take part.
lvrcalc::HoleSamples Hole() {
    lvrcalc::HoleSamples hole(6);
    AddSample(hole, 5.0, 6.0, 4.0, 1.0);
    AddSample(hole, 1.5, 2.5, 2.0, 4.0);
    AddSample(hole, 7.0, 7.0, 9.0, 1.0);  // no length
    AddSample(hole, 0.0, 1.5, 1.0, 2.0);
    AddSample(hole, 6.0, 6.75, 3.0, 1.0);
    AddSample(hole, kNaN, 9.0, 9.0, 1.0);  // no from
    AddSample(hole, 2.5, 3.0, kNaN, 1.0);
    return hole;
}

void ExpectComposite(const Composite& composite, const std::vector<double>& expected) {
    ASSERT_EQ(composite.results.size() + 3, expected.size());
    EXPECT_EQ(composite.from, expected[0]);
    EXPECT_EQ(composite.to, expected[1]);
    EXPECT_DOUBLE_EQ(composite.covered, expected[2]);
    for (std::size_t a = 0; a < composite.results.size(); ++a) {
        SCOPED_TRACE(a);
        if (std::isnan(expected[a + 3])) {
            EXPECT_TRUE(std::isnan(composite.results[a]));
        } else {
            EXPECT_DOUBLE_EQ(composite.results[a], expected[a + 3]);
        }
    }
}

TEST(LvrcalcComposites, HandComputedHole) {
    lvrcalc::HoleComposites out;
    ASSERT_TRUE(lvrcalc::ComputeHoleComposites(Hole(), Settings(2.0), &out));
    EXPECT_EQ(out.unusable, 2u);
    // 4-6 holds only 5-6 (half covered: kept at the default 0.5); 6-8 holds 0.75 of 2 and is
    // dropped; nothing is made for the gap but 4-6.
    ASSERT_EQ(out.composites.size(), 3u);
    // from, to, covered; mean, wmean by density, count, count_missing, max, first
    ExpectComposite(out.composites[0],
                    {0, 2, 2.0, (1.5 * 1 + 0.5 * 2) / 2,
                     (1.5 * 2 * 1 + 0.5 * 4 * 2) / (1.5 * 2 + 0.5 * 4), 2, 0, 2, 1});
    // 2-2.5 of cu 2 and 2.5-3 missing: covered 1, the mean over the part with a grade.
    ExpectComposite(out.composites[1], {2, 4, 1.0, 2, 2, 1, 1, 2, 2});
    ExpectComposite(out.composites[2], {4, 6, 1.0, 4, 4, 1, 0, 4, 4});
}

TEST(LvrcalcComposites, CoverageDecidesTheShortLastOne) {
    lvrcalc::CompositeSettings settings = Settings(2.0);
    settings.minCoverage = 0.25;
    lvrcalc::HoleComposites out;
    ASSERT_TRUE(lvrcalc::ComputeHoleComposites(Hole(), settings, &out));
    ASSERT_EQ(out.composites.size(), 4u);
    ExpectComposite(out.composites[3], {6, 8, 0.75, 3, 3, 1, 0, 3, 3});

    settings.minCoverage = 0.6;
    ASSERT_TRUE(lvrcalc::ComputeHoleComposites(Hole(), settings, &out));
    ASSERT_EQ(out.composites.size(), 1u);
    EXPECT_EQ(out.composites[0].from, 0.0);

    // Even at 0, a composite that nothing covers (the gap) is not made.
    settings.minCoverage = 0.0;
    settings.length = 1.0;
    ASSERT_TRUE(lvrcalc::ComputeHoleComposites(Hole(), settings, &out));
    std::vector<double> froms;
    for (const Composite& composite : out.composites) {
        froms.push_back(composite.from);
    }
    EXPECT_THAT(froms, ::testing::ElementsAre(0, 1, 2, 5, 6));
}

// From --composite-start the parts above it are left out.
TEST(LvrcalcComposites, StartGivenCutsTheSamplesAboveIt) {
    lvrcalc::CompositeSettings settings = Settings(2.0);
    settings.start = 1.0;
    lvrcalc::HoleComposites out;
    ASSERT_TRUE(lvrcalc::ComputeHoleComposites(Hole(), settings, &out));
    ASSERT_EQ(out.composites.size(), 2u);  // 3-5 is the gap
    // 1-1.5 cu 1, 1.5-2.5 cu 2, 2.5-3 missing.
    ExpectComposite(out.composites[0], {1, 3, 2.0, (0.5 * 1 + 1.0 * 2) / 1.5,
                                        (0.5 * 2 * 1 + 1.0 * 4 * 2) / 5.0, 2, 1, 2, 1});
    ExpectComposite(out.composites[1], {5, 7, 1.75, (1.0 * 4 + 0.75 * 3) / 1.75,
                                        (1.0 * 4 + 0.75 * 3) / 1.75, 2, 0, 4, 4});
}

// Bounds are start + i * length, so that a length such as 0.1 does not drift.
TEST(LvrcalcComposites, BoundsDoNotDrift) {
    lvrcalc::HoleSamples hole(6);
    AddSample(hole, 0.0, 100.0, 1.0, 1.0);
    lvrcalc::HoleComposites out;
    ASSERT_TRUE(lvrcalc::ComputeHoleComposites(hole, Settings(0.1), &out));
    ASSERT_GE(out.composites.size(), 1000u);
    EXPECT_EQ(out.composites[999].from, 999 * 0.1);
    EXPECT_EQ(out.composites[999].to, 1000 * 0.1);
}

TEST(LvrcalcComposites, TooManyCompositesIsRefused) {
    lvrcalc::HoleSamples hole(6);
    AddSample(hole, 0.0, 1e300, 1.0, 1.0);
    lvrcalc::HoleComposites out;
    EXPECT_FALSE(lvrcalc::ComputeHoleComposites(hole, Settings(1.0), &out));
}

}  // namespace
