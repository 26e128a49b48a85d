/*
 * Checks that GetDesiredGranularity returns the square of a processor count, taken from
 * LVR_PROC_COUNT_OVERRIDE when it is set and from the hardware threads otherwise.
 */
#include "LVRUTLCommon/files/LVRUTLParallel.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using lvrutltest::ScopedEnv;

struct OverrideCase {
    const char* value;
    unsigned long long granularity;
};

// Each case sets the variable anew: a value read once and kept would fail all but the first.
TEST(LVRUTLParallel, OverrideIsReadAtEveryCall) {
    // The fraction is cut off before squaring: "2.9" counts as 2 and gives 4, and "1e1" is 10 and
    // gives 100. Text that is not wholly a number gives 64. The two extreme values need a 64-bit
    // product.
    const OverrideCase cases[] = {
        {"4", 16},
        {"2.9", 4},
        {"-3", 9},
        {"abc", 64},
        {"", 64},
        {"4x", 64},
        {"1e1", 100},
        {"0", 0},
        {"2147483647", 4611686014132420609ULL},
        {"-2147483648", 4611686018427387904ULL},
    };
    for (const OverrideCase& c : cases) {
        SCOPED_TRACE(c.value);
        const ScopedEnv set("LVR_PROC_COUNT_OVERRIDE", c.value);
        EXPECT_EQ(LVRUTLParallel::GetDesiredGranularity(), c.granularity);
    }
}

TEST(LVRUTLParallel, WithoutOverrideSquaresTheHardwareThreads) {
    const ScopedEnv unset("LVR_PROC_COUNT_OVERRIDE", nullptr);
    const unsigned long long threads = std::thread::hardware_concurrency();
    EXPECT_EQ(LVRUTLParallel::GetDesiredGranularity(), threads * threads);
}

}  // namespace
