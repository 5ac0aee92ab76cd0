// What may wait to be answered is bounded: the relay to the services' thread turns requests away past
// its bound and its deadline and never starts one whose client has gone; the read pool's queue gives
// each caller at most its share; a signed-in user over its due of a service's time waits while others
// go through; the rate limiters forget keys whose hits have expired.
#include "http/caller_time_budget.h"
#include "http/rate_limiter.h"
#include "http/service_relay.h"
#include "rest/fair_share_queue.h"

#include <base/manual_clock.h>
#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QMutex>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace zelmo;
using namespace zelmo::gateway;
using zelmo::testing::pumpUntil;

namespace {

class CountingWrites final : public HttpService {
public:
    HttpReply handle(const HttpRequest& request) override {
        ++count;
        callers.push_back(request.caller.toStdString());
        return HttpReply::json(200, Json::object());
    }
    int count = 0;
    std::vector<std::string> callers;
};

// The statuses the relay answered, as they arrive on the asking thread.
struct Statuses {
    QMutex mutex;
    std::vector<int> values;

    std::vector<int> taken() {
        QMutexLocker lock(&mutex);
        return values;
    }
};

QCoro::Task<> askAndNote(ServiceRelay& relay, HttpRequest request, Statuses& statuses) {
    const HttpReply reply = co_await relay.handle(std::move(request));
    QMutexLocker lock(&statuses.mutex);
    statuses.values.push_back(reply.status);
}

class ServiceRelayBoundsTest : public ::testing::Test {
protected:
    ServiceRelayBoundsTest() {
        asker.moveToThread(&serving);
        serving.start();
    }
    ~ServiceRelayBoundsTest() override {
        serving.quit();
        serving.wait();
    }
    // Asks from the serving thread; this thread handles no event meanwhile, as when it is stalled.
    void ask(HttpRequest request = {}) {
        QMetaObject::invokeMethod(
            &asker, [&, request]() mutable { askAndNote(relay, std::move(request), statuses); }, Qt::BlockingQueuedConnection);
    }
    bool answered(size_t count) {
        return pumpUntil([&] { return statuses.taken().size() == count; });
    }

    ManualClock clock;
    CountingWrites service;
    ServiceRelay relay{service, QueueBounds{4, 1000ms, &clock}};
    Statuses statuses;
    QThread serving;
    QObject asker;
};

TEST_F(ServiceRelayBoundsTest, AFullOrLateQueueIsAnswered503AndAGoneClientsRequestNeverRuns) {
    for (int i = 0; i < 4; ++i) {
        ask();
    }
    ask();  // past the bound: turned away at once
    EXPECT_EQ(statuses.taken(), std::vector<int>{503});

    clock.advance(1500ms);  // the waiting ones are past their deadline when their turn comes
    ASSERT_TRUE(answered(5));
    EXPECT_EQ(statuses.taken(), std::vector<int>(5, 503));
    EXPECT_EQ(service.count, 0);

    HttpRequest abandoned;
    auto client = std::make_shared<ClientPresence>();
    abandoned.client = client;
    ask(abandoned);
    client->markGone();  // while it waits, as a client giving up on a stalled gateway
    ASSERT_TRUE(answered(6));
    EXPECT_EQ(service.count, 0) << "a write whose client has gone was started";

    ask();
    ASSERT_TRUE(answered(7));
    EXPECT_EQ(statuses.taken().back(), 200);
    EXPECT_EQ(service.count, 1);
}

TEST_F(ServiceRelayBoundsTest, WaitingCallersTakeTurnsSoOnesFloodDelaysAnotherByOneRequest) {
    const auto from = [](const char* caller) {
        HttpRequest request;
        request.caller = QString::fromLatin1(caller);
        return request;
    };
    ask(from("flood"));
    ask(from("flood"));
    ask(from("flood"));
    ask(from("other"));
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(service.callers, (std::vector<std::string>{"flood", "other", "flood", "flood"}));
}

TEST_F(ServiceRelayBoundsTest, AUserOverItsDueOfTheThreadsTimeWaitsWhileOthersGoThrough) {
    CallerTimeBudget budget(clock, {100ms, 200ms});
    ServiceRelay budgeted{service, QueueBounds{4, 1000ms, &clock}, &budget};
    budget.charge(QStringLiteral("heavy"), 100ms);  // 1 s of due: 800 ms past its burst
    budget.charge(QStringLiteral("hoarder"), 500ms);  // 4.8 s past it: longer than a request may wait
    budget.charge(QStringLiteral("10.0.0.1"), 500ms);
    const auto from = [](const char* caller, bool user) {
        HttpRequest request;
        request.caller = QString::fromLatin1(caller);
        request.callerIsUser = user;
        return request;
    };
    const auto askBudgeted = [&](HttpRequest request) {
        QMetaObject::invokeMethod(
            &asker, [&, request]() mutable { askAndNote(budgeted, std::move(request), statuses); }, Qt::BlockingQueuedConnection);
    };
    askBudgeted(from("heavy", true));
    askBudgeted(from("light", true));
    askBudgeted(from("10.0.0.1", false));  // an address is never held: its limits are its own
    askBudgeted(from("hoarder", true));
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(service.callers, (std::vector<std::string>{"light", "10.0.0.1"}));
    const std::vector<int> early = statuses.taken();
    EXPECT_EQ(std::count(early.begin(), early.end(), 503), 1) << "the hoarder is turned away at once";
    clock.advance(800ms);
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(service.callers.back(), "heavy");
}

// A user's due is paid off as time passes, a burst passes unchecked, and paid-off users are forgotten.
TEST(CallerTimeBudgetTest, ChargesWaitsAndForgets) {
    ManualClock clock;
    CallerTimeBudget budget(clock, {500ms, 1000ms});
    const QString user = QStringLiteral("u");
    budget.charge(user, 400ms);  // 800 ms of due: within the burst
    EXPECT_EQ(budget.wait(user), 0ms);
    budget.charge(user, 400ms);  // 1600 ms
    EXPECT_EQ(budget.wait(user), 600ms);
    EXPECT_EQ(budget.wait(QStringLiteral("other")), 0ms);
    clock.advance(600ms);
    EXPECT_EQ(budget.wait(user), 0ms);
    for (int i = 0; i < 1000; ++i) {
        budget.charge(QStringLiteral("once-%1").arg(i), 1ms);
    }
    clock.advance(2s);
    budget.charge(user, 1ms);
    EXPECT_EQ(budget.keys(), 1);
}

TEST(FairShareQueueTest, NoKeyHoldsMoreThanItsShareAndFreedSlotsGoToTheKeysInTurn) {
    FairShareQueue queue(3, 2, 5, 3);
    std::vector<std::string> started;
    const auto submit = [&](const char* key, const char* job) {
        return queue.submit(QString::fromLatin1(key), [&started, job] { started.emplace_back(job); });
    };
    for (const char* job : {"a1", "a2", "a3", "a4", "a5"}) {
        EXPECT_TRUE(submit("a", job));
    }
    EXPECT_FALSE(submit("a", "a6")) << "a key's own waiting work is bounded";
    EXPECT_TRUE(submit("b", "b1"));  // the slot a's share leaves free
    EXPECT_TRUE(submit("b", "b2"));
    EXPECT_TRUE(submit("c", "c1"));
    EXPECT_FALSE(submit("d", "d1")) << "all waiting work is bounded";
    EXPECT_EQ(started, (std::vector<std::string>{"a1", "a2", "b1"}));

    queue.finished(QStringLiteral("a"));
    queue.finished(QStringLiteral("b"));
    queue.finished(QStringLiteral("a"));
    queue.finished(QStringLiteral("a"));
    EXPECT_EQ(started, (std::vector<std::string>{"a1", "a2", "b1", "a3", "b2", "c1", "a4"}));
}

TEST(RateLimiterTest, KeysWhoseHitsHaveExpiredAreForgotten) {
    ManualClock clock;
    RateLimiter limiter(clock, 3, 60s);
    for (int i = 0; i < 5000; ++i) {
        limiter.allow(QStringLiteral("probe-%1@example.com").arg(i));
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limiter.allow(QStringLiteral("kept@example.com")));
    }
    EXPECT_FALSE(limiter.allow(QStringLiteral("kept@example.com")));
    clock.advance(61s);
    EXPECT_TRUE(limiter.allow(QStringLiteral("kept@example.com")));
    EXPECT_EQ(limiter.keys(), 1);
}

}  // namespace
