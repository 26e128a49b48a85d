/*
 * Pins down progress bar calls that have no visible effect: starting yields null, stopping leaves
 * the caller's pointer alone, and updates return 0. It also checks that concurrent callers get the
 * same manager address.
 */
#include "LVRUTLCommon/diagnostics/LVRUTLProgressBarManager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(LVRUTLProgressBarManager, EveryStartReturnsNull) {
    LVRUTLProgressBarManager& manager = LVRUTLProgressBarManager::getProgressBarManager();
    const ZURUnicodeString title("Loading");
    ZURListValZURUnicodeString list;
    list.Append("step");

    EXPECT_EQ(manager.start(title, list, 0.0, 100.0), nullptr);
    EXPECT_EQ(manager.start(title, 0.0, 100.0), nullptr);
    EXPECT_EQ(manager.startIndeterminate(title), nullptr);
    EXPECT_EQ(manager.startIndeterminate(title, list), nullptr);
    // Empty texts and a descending pair of numbers (1.0, then -1.0) must give null as well.
    EXPECT_EQ(manager.start(ZURUnicodeString(), ZURListValZURUnicodeString(), 1.0, -1.0), nullptr);
}

TEST(LVRUTLProgressBarManager, StopLeavesItsArgumentUntouched) {
    LVRUTLProgressBarManager& manager = LVRUTLProgressBarManager::getProgressBarManager();
    manager.stop(nullptr);

    LVRUTLProgressBar* none = nullptr;
    manager.stop(&none);
    EXPECT_EQ(none, nullptr);

    // The bar lives on the stack, so stop must neither delete it nor reset the pointer it can
    // reach through &shown.
    LVRUTLProgressBar bar;
    LVRUTLProgressBar* shown = &bar;
    manager.stop(&shown);
    EXPECT_EQ(shown, &bar);
}

TEST(LVRUTLProgressBarManager, OneManagerAcrossThreads) {
    constexpr int kThreads = 8;
    // Sized before the threads start, so each writes its own element without a lock or
    // reallocation.
    std::vector<const LVRUTLProgressBarManager*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it.
        threads.emplace_back([&seen, t] {
            seen[static_cast<std::size_t>(t)] = &LVRUTLProgressBarManager::getProgressBarManager();
        });
    }
    // Joining first makes every write visible to the comparisons below.
    for (std::thread& thread : threads) {
        thread.join();
    }

    const LVRUTLProgressBarManager* manager = &LVRUTLProgressBarManager::getProgressBarManager();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], manager);
    }
}

TEST(LVRUTLProgressBar, UpdatesReturnZero) {
    LVRUTLProgressBar bar;
    EXPECT_EQ(bar.update(0.5), 0);
    EXPECT_EQ(bar.update(-1e300), 0);
    EXPECT_EQ(bar.updateIndeterminate(), 0);
}

}  // namespace
