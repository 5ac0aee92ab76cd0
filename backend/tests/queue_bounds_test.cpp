// What may wait to be answered is bounded: the relay to the services' thread turns requests away past
// its bound and its deadline and never starts one whose client has gone; the read pool's queue gives
// each caller at most its share; the rate limiters forget keys whose hits have expired.
#include "http/rate_limiter.h"
#include "http/service_relay.h"
#include "rest/fair_share_queue.h"

#include <base/manual_clock.h>
#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QMutex>
#include <QThread>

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
