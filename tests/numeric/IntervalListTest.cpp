/*
 * Checks a list of numeric intervals that is filled one at a time or by two generators and
 * searched by value. The generators treat the upper end differently: stepping by an increment
 * continues until an interval holds max, while dividing into a count stops at max, which then lies
 * in no interval. Both append to what the list already holds. Series that cannot be finished or
 * stored must leave the list as it was, so those tests put an interval in first and look for it
 * afterwards.
 */
#include "LVRUTLCommon/numeric/LVRUTLIntervalList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "support/LargeMemory.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// All bits set: the index FindIndex returns when no interval holds the value.
constexpr unsigned long long kNone = ~0ULL;

using Bounds = std::vector<std::pair<double, double>>;

// Copies the bounds out in index order, so that a whole list can be compared at once, exactly and
// including its length.
Bounds BoundsOf(const LVRUTLIntervalList& list) {
    Bounds bounds;
    for (unsigned long long i = 0; i < list.NumberIntervals(); ++i) {
        bounds.emplace_back(list.Get(i).GetMin(), list.Get(i).GetMax());
    }
    return bounds;
}

TEST(LVRUTLInterval, StoresBoundsUncheckedAndCopies) {
    const LVRUTLInterval zero;
    EXPECT_EQ(zero.GetMin(), 0.0);
    EXPECT_EQ(zero.GetMax(), 0.0);
    // Neither a NaN bound nor a minimum above the maximum is corrected, so code that reads an
    // interval cannot assume that its bounds are ordered.
    LVRUTLInterval reversed(6.0, kNaN);
    reversed.SetMin(9.0);
    const LVRUTLInterval copy = reversed;
    reversed.SetMax(1.0);
    EXPECT_EQ(copy.GetMin(), 9.0);
    EXPECT_TRUE(std::isnan(copy.GetMax()));
    EXPECT_EQ(reversed.GetMax(), 1.0);
}

TEST(LVRUTLIntervalList, FindIndexIsHalfOpenAndFirstMatchWins) {
    LVRUTLIntervalList list;
    EXPECT_EQ(list.FindIndex(0.0, false), kNone);
    list.AddInterval(0.0, 3.0);
    list.AddInterval(3.0, 6.0);
    list.AddInterval(5.0, 5.0);   // empty: holds nothing
    list.AddInterval(8.0, 7.0);   // reversed: holds nothing
    list.AddInterval(4.0, 10.0);  // overlaps the second: the second wins where both hold
    const struct {
        double value;
        unsigned long long index;
    } cases[] = {{0.0, 0},      {2.999, 0},    {3.0, 1},      {5.0, 1},
                 {6.0, 4},      {7.5, 4},      {10.0, kNone}, {-1.0, kNone},
                 {kNaN, kNone}, {kInf, kNone}, {-kInf, kNone}};
    // At 5.0 both [3, 6) and [4, 10) hold the value and the lower index, 1, wins; at 6.0 the first
    // of them has ended, so the answer is 4. NaN fails the comparisons and is found nowhere. The
    // flag makes no difference to the index.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(list.FindIndex(c.value, false), c.index);
        EXPECT_EQ(list.FindIndex(c.value, true), c.index);
    }
}

struct IncrementCase {
    const char* name;
    double min, max, step;
    Bounds expected;
};

TEST(LVRUTLIntervalList, CreateFromIncrementSizeCarriesTheSum) {
    // A further interval is made as long as its lower bound does not exceed max. With max 9 and
    // step 3 the bound 9 still qualifies, which adds {9, 12}; otherwise max itself would lie in no
    // interval.
    const IncrementCase cases[] = {
        {"max inside the last", 0.0, 10.0, 3.0, {{0, 3}, {3, 6}, {6, 9}, {9, 12}}},
        {"max on a bound", 0.0, 9.0, 3.0, {{0, 3}, {3, 6}, {6, 9}, {9, 12}}},
        {"single point", 5.0, 5.0, 1.0, {{5, 6}}},
        {"step wider than the range", -1.0, 1.0, 5.0, {{-1, 4}}},
        {"range wider than the largest double",
         -0x1p1023,
         0x1p1023,
         0x1p1022,
         {{-0x1p1023, -0x1p1022},
          {-0x1p1022, 0},
          {0, 0x1p1022},
          {0x1p1022, 0x1p1023},
          {0x1p1023, 0x1.8p1023}}},
        {"reversed bounds", 10.0, 0.0, 3.0, {}},
        {"NaN min", kNaN, 1.0, 1.0, {}},
        {"NaN max", 0.0, kNaN, 1.0, {}},
    };
    for (const IncrementCase& c : cases) {
        SCOPED_TRACE(c.name);
        LVRUTLIntervalList list;
        list.CreateFromIncrementSize(c.min, c.max, c.step);
        EXPECT_EQ(BoundsOf(list), c.expected);
    }
    // Tenths do not add up exactly: the carried sum stays below 1 after ten steps, so an eleventh
    // interval follows, and each starts exactly where the last one ended.
    LVRUTLIntervalList tenths;
    tenths.CreateFromIncrementSize(0.0, 1.0, 0.1);
    ASSERT_EQ(tenths.NumberIntervals(), 11u);
    // Written as a sum because the carried value is 0.30000000000000004, not the double nearest to
    // 0.3.
    EXPECT_EQ(tenths.Get(3).GetMin(), 0.1 + 0.1 + 0.1);
    EXPECT_EQ(tenths.Get(10).GetMin(), 0.9999999999999999);
    EXPECT_EQ(tenths.Get(10).GetMax(), 1.0999999999999999);
    for (unsigned long long i = 1; i < tenths.NumberIntervals(); ++i) {
        // Exact equality matters: even a one-bit gap between neighbours would leave a value that
        // no interval holds.
        EXPECT_EQ(tenths.Get(i).GetMin(), tenths.Get(i - 1).GetMax());
    }
    EXPECT_EQ(tenths.FindIndex(1.0, false), 10u);
}

// Steps that would never finish, or series longer than any memory holds, append nothing (and
// return).
TEST(LVRUTLIntervalList, CreateFromIncrementSizeRefusesEndlessOrHugeSeries) {
    // Besides steps that are not positive and finite, the table has steps too small to change the
    // sum. From 9007199254740988 four steps of 1 reach 2^53, where adding 1 rounds back to the
    // same double, so a plain loop would never get to max. Testing only the first addition would
    // miss this.
    const IncrementCase cases[] = {
        {"zero step", 0.0, 1.0, 0.0, {}},
        {"negative step", 0.0, 1.0, -1.0, {}},
        {"NaN step", 0.0, 1.0, kNaN, {}},
        {"infinite step", 0.0, 1.0, kInf, {}},
        {"infinite max", 0.0, kInf, 1.0, {}},
        {"infinite min", -kInf, 0.0, 1.0, {}},
        {"step lost in the first sum", 1e17, 2e17, 1.0, {}},
        {"step lost once the sum reaches 2^53", 9007199254740988.0, 9007199255740988.0, 1.0, {}},
        {"denormal step", 0.0, 1.0, 5e-324, {}},
        {"step lost at the end", 0.0, 1e300, 1.0, {}},
        {"step lost at the start", -1e300, 0.0, 1.0, {}},
    };
    for (const IncrementCase& c : cases) {
        SCOPED_TRACE(c.name);
        LVRUTLIntervalList list;
        list.AddInterval(-7.0, -6.0);
        list.CreateFromIncrementSize(c.min, c.max, c.step);
        EXPECT_EQ(BoundsOf(list), (Bounds{{-7.0, -6.0}}));
    }
}

// Only memory bounds a series: ten million and one intervals (240 MB) of either generator.
TEST(LVRUTLIntervalList, GeneratorsAppendLongSeriesWhole) {
    constexpr int kLong = 10'000'001;
    {  // one list at a time: each holds its 240 MB until its block ends
        LVRUTLIntervalList increments;
        // Lower bounds run from 0 to 10,000,000 inclusive, which makes one interval more than the
        // range has steps.
        increments.CreateFromIncrementSize(0.0, kLong - 1, 1.0);
        ASSERT_EQ(increments.NumberIntervals(), static_cast<unsigned long long>(kLong));
        EXPECT_EQ(increments.Get(kLong - 1).GetMax(), kLong);
        EXPECT_EQ(increments.FindIndex(kLong - 0.5, false), kLong - 1u);
    }
    {
        LVRUTLIntervalList counted;
        counted.CreateFromIntervalCount(0.0, 1.0, kLong);
        ASSERT_EQ(counted.NumberIntervals(), static_cast<unsigned long long>(kLong));
        EXPECT_EQ(counted.FindIndex(0.0, false), 0u);
        // 0.9999999 * 10,000,001 is just under 10,000,000, so the value lies near the top of
        // interval 9,999,999 and a small drift in the bounds would move it to the next.
        EXPECT_EQ(counted.FindIndex(0.9999999, false), 9'999'999u);
    }
}

// A series that no memory can hold (24 PB of intervals) is refused whole, before any interval
// is made, and what the list held stays.
TEST(LVRUTLIntervalList, ASeriesBeyondMemoryLeavesTheListAsItWas) {
    // Goes on only where so large an allocation can be expected to fail; otherwise the reason is
    // reported and the test skipped.
    if (const auto why = lvrutltest::WhyNotImpossibleAllocation())
        GTEST_SKIP() << *why;
    LVRUTLIntervalList list;
    list.AddInterval(-7.0, -6.0);
    list.CreateFromIncrementSize(0.0, 1e15, 1.0);
    EXPECT_EQ(BoundsOf(list), (Bounds{{-7.0, -6.0}}));
}

struct CountCase {
    const char* name;
    double min, max;
    int count;
    Bounds expected;
};

// The step is (max - min) / count, so reversed bounds give a negative one: from 2 to 0 in two
// parts it is -1. The intervals made are then reversed too, and hold nothing.
TEST(LVRUTLIntervalList, CreateFromIntervalCountMultipliesTheStep) {
    const CountCase cases[] = {
        {"quarters", 0.0, 10.0, 4, {{0, 2.5}, {2.5, 5}, {5, 7.5}, {7.5, 10}}},
        {"reversed bounds", 2.0, 0.0, 2, {{2, 1}, {1, 0}}},
        {"zero count", 0.0, 10.0, 0, {}},
        {"negative count", 0.0, 10.0, -3, {}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        LVRUTLIntervalList list;
        list.CreateFromIntervalCount(c.min, c.max, c.count);
        EXPECT_EQ(BoundsOf(list), c.expected);
    }
    // i * step + min, not a carried sum: 1 + 0.1 + 0.1 would give 1.2000000000000002.
    LVRUTLIntervalList tenths;
    tenths.CreateFromIntervalCount(1.0, 2.0, 10);
    ASSERT_EQ(tenths.NumberIntervals(), 10u);
    EXPECT_EQ(tenths.Get(2).GetMin(), 1.2);
    EXPECT_EQ(tenths.Get(3).GetMin(), 1.3);
    EXPECT_EQ(tenths.Get(9).GetMax(), 2.0);
    EXPECT_EQ(tenths.FindIndex(2.0, false), kNone);  // max lies in none
    // The last upper bound may miss max in the last bit.
    LVRUTLIntervalList sevenths;
    sevenths.CreateFromIntervalCount(0.1, 1.0, 7);
    EXPECT_EQ(sevenths.Get(6).GetMax(), 1.0000000000000002);
    // Bounds that are not finite are used as they are.
    LVRUTLIntervalList open;
    // A NaN bound makes the computed bounds NaN but does not affect how many intervals are made,
    // as the count alone decides that.
    open.CreateFromIntervalCount(kNaN, 1.0, 2);
    ASSERT_EQ(open.NumberIntervals(), 2u);
    EXPECT_TRUE(std::isnan(open.Get(1).GetMax()));
}

TEST(LVRUTLIntervalList, GeneratorsAppendAndClearEmpties) {
    LVRUTLIntervalList list;
    list.CreateFromIntervalCount(0.0, 2.0, 2);
    // The bound 11 equals max and so starts another interval, {11, 12}. The gap between 2 and 10
    // stays, since appending neither joins nor fills.
    list.CreateFromIncrementSize(10.0, 11.0, 1.0);
    EXPECT_EQ(BoundsOf(list), (Bounds{{0, 1}, {1, 2}, {10, 11}, {11, 12}}));
    list.Clear();
    EXPECT_EQ(list.NumberIntervals(), 0u);
    EXPECT_EQ(list.FindIndex(0.5, false), kNone);
}

TEST(LVRUTLIntervalList, GetIntervalWritesOnlyInRange) {
    LVRUTLIntervalList list;
    list.AddInterval(1.0, 2.0);
    list.AddInterval(3.0, 4.0);
    double min = -1.0;
    double max = -1.0;
    // Covers the first index past the end, one further out and the not-found value, so the result
    // of a failed FindIndex can be passed on without changing the caller's variables.
    for (unsigned long long index : {2ULL, 5ULL, kNone}) {
        list.GetInterval(index, &min, &max);
        EXPECT_EQ(min, -1.0);
        EXPECT_EQ(max, -1.0);
    }
    list.GetInterval(1, &min, &max);
    EXPECT_EQ(min, 3.0);
    EXPECT_EQ(max, 4.0);
}

TEST(LVRUTLIntervalList, AssignmentCopiesAndSelfAssignmentKeeps) {
    LVRUTLIntervalList a;
    a.AddInterval(-5.0, -4.0);
    LVRUTLIntervalList b;
    b.AddInterval(0.0, 1.0);
    b.AddInterval(1.0, 2.0);
    // The target's own interval must go, and changing b afterwards must not reach a, which shows
    // that the copy is independent.
    a = b;
    b.Clear();
    b.AddInterval(7.0, 8.0);
    EXPECT_EQ(BoundsOf(a), (Bounds{{0, 1}, {1, 2}}));
    LVRUTLIntervalList& same = a;
    // A copy that emptied its target before reading the source would lose the intervals here,
    // where both are the same list.
    a = same;
    EXPECT_EQ(BoundsOf(a), (Bounds{{0, 1}, {1, 2}}));
}

}  // namespace
