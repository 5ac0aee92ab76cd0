/*
 * Drives the job scheduler on a manual clock, so that time passes only when a test advances it.
 * The jobs note their steps in one list and the scheduler writes its log lines to another;
 * comparing both shows the order of runs, their measured length, and what happens when a run
 * throws or the scheduler is destroyed in the middle of one.
 */
#include "scheduler/job_scheduler.h"

#include <base/manual_clock.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace zelmo;
using zelmo::gateway::JobScheduler;
using namespace std::chrono_literals;

namespace {

class JobSchedulerTest : public ::testing::Test {
protected:
    ManualClock clock;
    QStringList events;
    QStringList log;
    // Declared last, so it is destroyed first: its callback writes to `log` and it runs on
    // `clock`.
    JobScheduler scheduler{clock, [this](const QString& line) { log.append(line); }};
};

TEST_F(JobSchedulerTest, JobsRunOneAtATimeAndADueJobIsNotQueuedTwice) {
    scheduler.add(QStringLiteral("slow-sweep"), 10s, [this](std::stop_token) -> QCoro::Task<> {
        events.append(QStringLiteral("slow start"));
        co_await clock.sleep(25s);
        events.append(QStringLiteral("slow end"));
    });
    scheduler.add(QStringLiteral("quick-sweep"), 10s, [this](std::stop_token) -> QCoro::Task<> {
        events.append(QStringLiteral("quick"));
        co_return;
    });

    clock.advance(10s);  // both fall due; the quick one waits for the slow one
    EXPECT_EQ(events, QStringList{QStringLiteral("slow start")});
    // Time is now 30 s: the rounds at 20 s and 30 s have passed, yet the quick job runs just once
    // at 35 s.
    clock.advance(20s);  // both fall due twice more while waiting or running
    EXPECT_EQ(events, QStringList{QStringLiteral("slow start")});
    EXPECT_FALSE(scheduler.idle());
    clock.advance(5s);  // the slow one ends at 35 s
    EXPECT_EQ(events, (QStringList{QStringLiteral("slow start"), QStringLiteral("slow end"), QStringLiteral("quick")}));
    EXPECT_TRUE(scheduler.idle());
    // The quick job waited from 10 s to 35 s but logs 0 ms, as the time counts from the start of
    // the run.
    EXPECT_EQ(log, (QStringList{QStringLiteral("job slow-sweep done in 25000 ms"), QStringLiteral("job quick-sweep done in 0 ms")}));

    // Rounds keep to multiples of 10 s; the slow job's end at 35 s does not push the next one to
    // 45 s.
    clock.advance(5s);  // next round at 40 s
    EXPECT_EQ(events.size(), 4);
    EXPECT_EQ(events.last(), QStringLiteral("slow start"));
    // The slow run goes from 40 s to 65 s and the quick one follows, which adds the fifth and
    // sixth events.
    clock.advance(25s);
    EXPECT_EQ(events.size(), 6);
    EXPECT_TRUE(scheduler.idle());
}

TEST_F(JobSchedulerTest, AFailedRunIsLoggedWithoutItsDetailsAndTriedAgain) {
    int runs = 0;
    scheduler.add(QStringLiteral("flaky"), 60s, [&runs](std::stop_token) -> QCoro::Task<> {
        if (++runs == 1) {
            throw std::runtime_error("token=s3cr3t-value");
        }
        // Without this the lambda would have no coroutine keyword and would not be a coroutine.
        co_return;
    });
    clock.advance(60s);
    clock.advance(60s);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(log, (QStringList{QStringLiteral("job flaky failed in 0 ms"), QStringLiteral("job flaky done in 0 ms")}));
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("s3cr3t")));
}

TEST(JobSchedulerExitTest, AJobUnderWayAtExitIsCancelledAndTheRestDropped) {
    ManualClock clock;
    QStringList events;
    QStringList log;
    auto scheduler = std::make_unique<JobScheduler>(clock, [&log](const QString& line) { log.append(line); });
    // Set when the job's frame unwinds, as a transaction or a reply it holds would be released.
    auto released = std::make_shared<bool>(false);
    scheduler->add(QStringLiteral("sweep"), 10s, [&](std::stop_token stop) -> QCoro::Task<> {
        // The deleter sets the flag and frees nothing; the bool still belongs to `released`.
        const std::shared_ptr<bool> guard(released.get(), [](bool* flag) { *flag = true; });
        events.append(QStringLiteral("start"));
        co_await clock.sleep(25s);
        if (stop.stop_requested()) {
            co_return;
        }
        events.append(QStringLiteral("touched the gateway after exit"));
    });
    scheduler->add(QStringLiteral("waiting"), 10s, [&](std::stop_token) -> QCoro::Task<> {
        events.append(QStringLiteral("waiting ran"));
        co_return;
    });
    clock.advance(10s);
    ASSERT_EQ(events, QStringList{QStringLiteral("start")});

    // At 10 s the sweep sleeps until 35 s and the other job is still queued behind it.
    scheduler.reset();
    EXPECT_EQ(log, QStringList{QStringLiteral("job sweep cancelled")});
    // Goes past the end of the sleep and several more rounds, so a leftover timer would show up as
    // a new event.
    clock.advance(60s);
    EXPECT_EQ(events, QStringList{QStringLiteral("start")});
    EXPECT_TRUE(*released) << "the cancelled run is unwound, not left suspended";
    EXPECT_EQ(clock.pendingTimers(), 0);
}

}  // namespace
