/*
 * Drives the clock by hand and checks what fires, in what order and at what reading of the clock.
 * No test waits for real time, sleeping coroutines included.
 */
#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using zelmo::ManualClock;

TEST(ManualClock, FiresTimersInDueOrderWithNowAtTheirDueTime) {
    ManualClock clock;
    const QDateTime start = clock.now();
    std::vector<std::pair<std::string, qint64>> fired;
    auto late = clock.singleShot(3s, [&] { fired.emplace_back("late", start.msecsTo(clock.now())); });
    auto early = clock.singleShot(1s, [&] { fired.emplace_back("early", start.msecsTo(clock.now())); });
    // Due at the same moment as "early" but started after it, so the order of starting decides.
    auto tie = clock.singleShot(1s, [&] { fired.emplace_back("tie", start.msecsTo(clock.now())); });

    clock.advance(2s);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], std::make_pair(std::string("early"), qint64(1000)));
    EXPECT_EQ(fired[1].first, "tie");
    EXPECT_EQ(start.msecsTo(clock.now()), 2000);

    clock.advance(1s);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2], std::make_pair(std::string("late"), qint64(3000)));
}

TEST(ManualClock, RepeatingTimersAndCancellation) {
    ManualClock clock;
    int ticks = 0;
    auto periodic = clock.periodic(500ms, [&] { ++ticks; });
    // Fires at 500, 1000, 1500 and 2000 ms; the next one, due at 2500, lies beyond 2100.
    clock.advance(2100ms);
    EXPECT_EQ(ticks, 4);

    periodic->cancel();
    clock.advance(5s);
    EXPECT_EQ(ticks, 4);

    int destroyed = 0;
    {
        // The handle dies with the block, which cancels the timer before any time passes.
        auto scoped = clock.singleShot(1s, [&] { ++destroyed; });
    }
    clock.advance(2s);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ManualClock, TimersScheduledWhileAdvancingFireInTheSameAdvance) {
    ManualClock clock;
    // Declared outside the callback so the inner handle outlives it; otherwise the inner timer
    // would be cancelled at once.
    std::unique_ptr<zelmo::Timer> second;
    bool secondFired = false;
    auto first = clock.singleShot(1s, [&] { second = clock.singleShot(1s, [&] { secondFired = true; }); });
    // The inner timer is due at 1 s + 1 s, exactly the target, which still counts as due.
    clock.advance(2s);
    EXPECT_TRUE(secondFired);
}

namespace {
QCoro::Task<> sleepThenMark(ManualClock& clock, bool& resumed) {
    co_await clock.sleep(90s);
    resumed = true;
}
}  // namespace

TEST(ManualClock, SleepResumesACoroutineWhenTimeAdvances) {
    ManualClock clock;
    bool resumed = false;
    // A QCoro task starts running when called, so the 90 s count from here.
    auto task = sleepThenMark(clock, resumed);
    clock.advance(89s);
    EXPECT_FALSE(resumed);
    clock.advance(1s);
    EXPECT_TRUE(resumed);
}
