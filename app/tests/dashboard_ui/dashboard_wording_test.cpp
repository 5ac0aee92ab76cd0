/*
 * Checks two pieces of dashboard text: a part of a whole as a percentage, and a callback's time
 * relative to a clock. The clock is set by hand, so the expected ages and waits don't depend on
 * when the tests run.
 */
#include "features/dashboard/application/dashboard_figures.h"
#include "features/dashboard/presentation/callback_timing.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

TEST(DashboardFigures, RatesAreWholePercentsWithHalvesRoundedUp) {
    const struct {
        int part;
        int whole;
        const char* shown;
    } cases[] = {{13, 40, "33%"}, {5, 8, "63%"}, {0, 0, "0%"}, {1, 3, "33%"}, {2, 3, "67%"}, {7, 7, "100%"}};
    // 5 of 8 is 62.5, so it must read 63%; a whole of zero must give 0% instead of dividing.
    for (const auto& c : cases) {
        EXPECT_EQ(DashboardFigures::percent(c.part, c.whole), c.shown) << c.part << "/" << c.whole;
    }
}

TEST(CallbackTiming, PastTimesReadAsAgesAndComingOnesAsWaits) {
    ManualClock clock;
    const QDateTime now(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC);
    clock.setNow(now);
    // Waits drop the remainder, so 3 h 59 s reads 3h, yet 20 seconds reads 1m and not 0m. At seven
    // days a date replaces the count.
    const struct {
        qint64 secs;
        QString shown;
    } cases[] = {
        {-2 * 3600, "Was due 2h ago"},
        {-30, "Was due Just now"},
        {20, "Due in 1m"},
        {5 * 60, "Due in 5m"},
        {3 * 3600 + 59, "Due in 3h"},
        {2 * 86400, "Due in 2d"},
        {6 * 86400 + 3600, "Due in 6d"},
        {7 * 86400, "Due Mar 12, 2026"},
    };
    for (const auto& c : cases) {
        const QDateTime when = now.addSecs(c.secs).toLocalTime();
        EXPECT_EQ(CallbackTiming::text(when, clock), c.shown) << c.secs;
        EXPECT_EQ(CallbackTiming::isOverdue(when, clock), c.secs < 0) << c.secs;
    }
}

}  // namespace
