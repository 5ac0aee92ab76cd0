// What may wait to be answered is bounded: the relay to the services' thread turns requests away past
// its bounds (in all, per caller, for callers without a user together) and its deadline and never
// starts one whose client has gone; the fair-share queue gives each caller at most its share and lets
// callers without a user take turns apart from users; a caller over its due of a service's time (a
// user, or an address) waits while others go through; what a kind of work costs is what it costs
// everyone who asks it; the rate limiters forget keys whose hits have expired.
#include "http/caller_time_budget.h"
#include "http/rate_limiter.h"
#include "http/service_relay.h"
#include "http/fair_share_queue.h"
#include "http/heavy_work_slots.h"
#include "http/kind_costs.h"

#include <base/manual_clock.h>
#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace zelmo;
using namespace zelmo::gateway;
using zelmo::testing::pumpUntil;

namespace {

// A key's standing as the pools see it: what it has lately taken, or -1 when nothing lately.
FairShareQueue::Standing knownStandingIn(CallerTimeBudget& budget) {
    return [&budget](const QString& key) { return qint64(budget.knownStanding(key).value_or(-1us).count()); };
}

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
    void ask(HttpRequest request = {}) { askOf(relay, std::move(request)); }
    void askOf(ServiceRelay& of, HttpRequest request) {
        QMetaObject::invokeMethod(
            &asker, [&, request]() mutable { askAndNote(of, std::move(request), statuses); }, Qt::BlockingQueuedConnection);
    }
    static HttpRequest from(const char* caller, bool user) {
        HttpRequest request;
        request.caller = QString::fromLatin1(caller);
        request.callerIsUser = user;
        return request;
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
    for (int i = 0; i < 5; ++i) {
        ask();  // the first one's turn has come, four wait
    }
    ask();  // past the bound: turned away at once
    EXPECT_EQ(statuses.taken(), std::vector<int>{503});

    clock.advance(1500ms);  // all are past their deadline when their turn comes
    ASSERT_TRUE(answered(6));
    EXPECT_EQ(statuses.taken(), std::vector<int>(6, 503));
    EXPECT_EQ(service.count, 0);

    HttpRequest abandoned;
    auto client = std::make_shared<ClientPresence>();
    abandoned.client = client;
    ask(abandoned);
    client->markGone();  // while it waits, as a client giving up on a stalled gateway
    ASSERT_TRUE(answered(7));
    EXPECT_EQ(service.count, 0) << "a write whose client has gone was started";

    ask();
    ASSERT_TRUE(answered(8));
    EXPECT_EQ(statuses.taken().back(), 200);
    EXPECT_EQ(service.count, 1);
}

TEST_F(ServiceRelayBoundsTest, WaitingCallersTakeTurnsSoOnesFloodDelaysAnotherByOneRequest) {
    ask(from("flood", true));
    ask(from("flood", true));
    ask(from("flood", true));
    ask(from("other", true));
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(service.callers, (std::vector<std::string>{"flood", "other", "flood", "flood"}));
}

// One caller's flood waits within its share of the queue, callers without a user (by address) within
// half of it, and those take turns with signed-in users: however many addresses flood the queue, a
// user's request finds room and waits for one of theirs at most.
TEST_F(ServiceRelayBoundsTest, EachCallerAndCallersWithoutAUserTogetherHaveTheirShareOfTheQueue) {
    QueueBounds bounds{6, 1000ms, &clock};
    bounds.maxWaitingPerCaller = 2;
    bounds.maxWaitingAnonymous = 3;
    ServiceRelay shared{service, bounds};
    for (int i = 0; i < 3; ++i) {
        askOf(shared, from("10.0.0.1", false));  // the first is answered, two wait
    }
    askOf(shared, from("10.0.0.1", false));  // past the address's share
    askOf(shared, from("10.0.0.2", false));
    askOf(shared, from("10.0.0.3", false));  // past the share of callers without a user
    askOf(shared, from("u1", true));
    askOf(shared, from("u1", true));
    askOf(shared, from("u2", true));
    askOf(shared, from("u3", true));  // past the whole queue's bound
    EXPECT_EQ(statuses.taken(), std::vector<int>(3, 503));
    ASSERT_TRUE(answered(10));
    EXPECT_EQ(service.callers,
              (std::vector<std::string>{"10.0.0.1", "u1", "10.0.0.2", "u2", "10.0.0.1", "u1", "10.0.0.1"}));
}

TEST_F(ServiceRelayBoundsTest, ACallerOverItsDueOfTheThreadsTimeWaitsWhileOthersGoThrough) {
    CallerTimeBudget budget(clock, {100ms, 200ms});
    ServiceRelay budgeted{service, QueueBounds{6, 1000ms, &clock}, &budget};
    budget.charge(QStringLiteral("heavy"), 100ms);  // 1 s of due: 800 ms past its burst
    budget.charge(QStringLiteral("hoarder"), 500ms);  // 4.8 s past it: longer than a request may wait
    budget.charge(QStringLiteral("10.0.0.1"), 500ms);  // an address without a user, as much
    budget.charge(QStringLiteral("10.0.0.2"), 100ms);
    budget.charge(QStringLiteral("10.0.0.3"), 500ms);  // the service key's holder: never held
    HttpRequest trusted = from("10.0.0.3", false);
    trusted.callerIsService = true;
    askOf(budgeted, from("heavy", true));
    askOf(budgeted, from("light", true));
    askOf(budgeted, from("10.0.0.1", false));
    askOf(budgeted, from("10.0.0.2", false));
    askOf(budgeted, trusted);
    askOf(budgeted, from("hoarder", true));
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(service.callers, (std::vector<std::string>{"light", "10.0.0.3"}));
    const std::vector<int> early = statuses.taken();
    EXPECT_EQ(std::count(early.begin(), early.end(), 503), 2) << "the hoarders are turned away at once";
    clock.advance(800ms);
    ASSERT_TRUE(answered(6));
    EXPECT_EQ(service.callers, (std::vector<std::string>{"light", "10.0.0.3", "heavy", "10.0.0.2"}));
}

// An asynchronous service's calls count at least the relay's least charge, however quickly they return
// the thread: a caller's flood of them waits once its burst is spent.
TEST_F(ServiceRelayBoundsTest, QuickCallsOfAnAsynchronousServiceCountTheirLeastCharge) {
    struct Quick final : AsyncHttpService {
        QCoro::Task<HttpReply> handle(HttpRequest) override { co_return HttpReply::json(200, Json::object()); }
    } quick;
    CallerTimeBudget budget(clock, {100ms, 600ms});
    ServiceRelay charged{quick, QueueBounds{8, 1000ms, &clock}, &budget, 50ms};
    for (int i = 0; i < 4; ++i) {
        askOf(charged, from("flood", true));  // 4 × 50 ms = 2 s of due: 1.4 s past the burst
    }
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(budget.wait(QStringLiteral("flood")), 1400ms);
    askOf(charged, from("flood", true));
    askOf(charged, from("person", true));
    ASSERT_TRUE(answered(6));
    const std::vector<int> statuses5 = statuses.taken();
    EXPECT_EQ(std::count(statuses5.begin(), statuses5.end(), 503), 1) << "the flood's next call waits past its deadline";
    EXPECT_EQ(budget.wait(QStringLiteral("person")), 0ms) << "one call stays within the burst";
}

// A user's due is paid off as time passes, a burst passes unchecked, a wait past the deadline is a paced
// refusal, and paid-off users are forgotten.
TEST(CallerTimeBudgetTest, ChargesWaitsAndForgets) {
    ManualClock clock;
    CallerTimeBudget budget(clock, {500ms, 1000ms});
    const QString user = QStringLiteral("u");
    budget.charge(user, 400ms);  // 800 ms of due: within the burst
    EXPECT_EQ(budget.wait(user), 0ms);
    budget.charge(user, 400ms);  // 1600 ms
    EXPECT_EQ(budget.wait(user), 600ms);
    EXPECT_EQ(budget.wait(QStringLiteral("other")), 0ms);
    // Asking for work known to take long makes a caller stand as heavy, and charges nothing.
    CallerTimeBudget keeping(clock, {500ms, 0ms, 60s});
    keeping.noteAskedFor(QStringLiteral("asker"), 150ms);
    EXPECT_EQ(keeping.knownStanding(QStringLiteral("asker")), 150ms);
    EXPECT_EQ(keeping.wait(QStringLiteral("asker")), 0ms);
    // Waiting longer than a request may is refused at once, and paced as the caller keeps asking.
    const HttpRequest request;
    const std::optional<HttpReply> refused = QCoro::waitFor(budget.holdBack(user, request, 500ms));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_TRUE(refused->paced());
    clock.advance(600ms);
    EXPECT_EQ(budget.wait(user), 0ms);
    for (int i = 0; i < 1000; ++i) {
        budget.charge(QStringLiteral("once-%1").arg(i), 1ms);
    }
    clock.advance(2s);
    budget.charge(user, 1ms);
    EXPECT_EQ(budget.keys(), 1);
}

// A kind of work costs the least it lately took: one caller asking it slowly does not make it heavy for
// everyone who asks it quickly, while a kind grown costly for all is known as such within two periods,
// and kinds not asked for a minute are forgotten.
TEST(KindCostsTest, AKindCostsWhatItTakesEveryoneNotItsSlowestRequest) {
    ManualClock clock;
    KindCosts costs(clock);
    const QString kind = QStringLiteral("list contacts");
    EXPECT_EQ(costs.least(kind), std::nullopt);
    costs.note(kind, 4ms);
    costs.note(kind, 900ms);  // one caller's huge limit
    EXPECT_EQ(costs.least(kind), 4ms);
    clock.advance(KindCosts::kPeriod);
    costs.note(kind, 900ms);
    EXPECT_EQ(costs.least(kind), 4ms) << "the period before still counts";
    clock.advance(KindCosts::kPeriod);
    costs.note(kind, 800ms);
    EXPECT_EQ(costs.least(kind), 800ms) << "costly for everyone for two periods";

    for (int i = 0; i < 1000; ++i) {
        costs.note(QStringLiteral("made up %1").arg(i), 1ms);
    }
    clock.advance(KindCosts::kForgottenAfter);
    EXPECT_EQ(costs.least(kind), std::nullopt);
    costs.note(kind, 2ms);
    EXPECT_EQ(costs.kinds(), 1);
    EXPECT_EQ(costs.least(kind), 2ms);
}

TEST(FairShareQueueTest, NoKeyHoldsMoreThanItsShareAndFreedSlotsGoToTheKeysInTurn) {
    QueueBounds bounds{5, 1000ms};
    bounds.maxWaitingPerCaller = 3;
    FairShareQueue queue(3, 2, bounds);
    std::vector<std::string> started;
    const auto submit = [&](const char* key, const char* job) {
        return queue.submit(QString::fromLatin1(key), false, [&started, job] { started.emplace_back(job); });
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

    queue.finished(QStringLiteral("a"));  // b, below its share, before a, which just had a slot
    queue.finished(QStringLiteral("b"));
    queue.finished(QStringLiteral("a"));
    queue.finished(QStringLiteral("a"));
    EXPECT_EQ(started, (std::vector<std::string>{"a1", "a2", "b1", "b2", "c1", "a3", "a4"}));
}

// With a standing, a freed slot goes to the waiting key that has lately taken the least, whatever the
// turns: a light user waits for one heavy job, not for every heavy user's; keys that stand alike keep
// their turns.
TEST(FairShareQueueTest, AFreedSlotGoesToTheWaitingKeyThatHasTakenTheLeast) {
    ManualClock clock;
    CallerTimeBudget budget(clock, {500ms, 5000ms});
    FairShareQueue queue(1, 1, QueueBounds{}, [&budget](const QString& key) { return qint64(budget.standing(key).count()); });
    std::vector<std::string> started;
    const auto submit = [&](const char* key) {
        return queue.submit(QString::fromLatin1(key), false, [&started, key] { started.emplace_back(key); });
    };
    for (const char* heavy : {"h1", "h2", "h3", "h4"}) {
        budget.charge(QString::fromLatin1(heavy), 2s);
        submit(heavy);
    }
    budget.charge(QStringLiteral("light"), 10ms);
    submit("light");
    queue.finished(QStringLiteral("h1"));
    queue.finished(QStringLiteral("light"));
    queue.finished(QStringLiteral("h2"));
    EXPECT_EQ(started, (std::vector<std::string>{"h1", "light", "h2", "h3"}));
}

// The last free slots are kept for light keys: keys each keeping a slot busy fill the others, and a
// key holding none and owing little still starts at once; a heavy key's next work waits meanwhile.
TEST(FairShareQueueTest, TheLastFreeSlotsAreKeptForKeysThatHoldNoneAndOweLittle) {
    ManualClock clock;
    CallerTimeBudget budget(clock, {500ms, 5000ms, 60s});
    FairShareQueue queue(4, 2, QueueBounds{}, [&budget](const QString& key) { return qint64(budget.standing(key).count()); }, 1,
                         qint64(std::chrono::microseconds(250ms).count()));
    std::vector<std::string> started;
    const auto submit = [&](const char* key) {
        return queue.submit(QString::fromLatin1(key), false, [&started, key] { started.emplace_back(key); });
    };
    for (const char* heavy : {"h1", "h2", "h3"}) {
        budget.charge(QString::fromLatin1(heavy), 2s);
    }
    for (const char* job : {"h1", "h1", "h2", "h2", "h3"}) {
        submit(job);
    }
    EXPECT_EQ(started, (std::vector<std::string>{"h1", "h1", "h2"})) << "a key already holding a slot, or owing much, waits";
    submit("light");
    EXPECT_EQ(started.back(), "light");
    queue.finished(QStringLiteral("light"));
    EXPECT_EQ(started.back(), "light") << "the kept slot stays free for the next light key";
    queue.finished(QStringLiteral("h1"));
    EXPECT_EQ(started, (std::vector<std::string>{"h1", "h1", "h2", "light", "h2"}));

    // A key whose request held its slot long stays out of the kept slots once its debt is paid, and a
    // quick request among its long ones does not make it light: its standing fades with time.
    clock.advance(10s);
    EXPECT_EQ(budget.standing(QStringLiteral("h3")), 1s);
    budget.charge(QStringLiteral("h3"), 1ms);
    EXPECT_EQ(budget.standing(QStringLiteral("h3")), 1s);
    clock.advance(50s);
    EXPECT_LT(budget.standing(QStringLiteral("h3")), 250ms);
    clock.advance(10s);
    EXPECT_EQ(budget.standing(QStringLiteral("h3")), 0s);
}

// Keys owing much hold their few slots together however many they are and however many slots are
// free (a key whose one request was slow is not one of them), and a key that has taken nothing lately
// starts only where a heavy one would: the kept slots wait for keys known to be light.
TEST(FairShareQueueTest, HeavyKeysTogetherHoldTheirFewSlotsAndUnknownKeysNeverTheKeptOnes) {
    ManualClock clock;
    CallerTimeBudget budget(clock, {500ms, 5000ms, 60s});
    HeavyWorkSlots heavySlots(2, clock);
    FairShareQueue queue(
        12, 2, QueueBounds{}, knownStandingIn(budget), 8,
        qint64(std::chrono::microseconds(250ms).count()), &heavySlots, qint64(std::chrono::microseconds(1s).count()));
    std::vector<std::string> started;
    const auto submit = [&](const char* key) {
        return queue.submit(QString::fromLatin1(key), false, [&started, key] { started.emplace_back(key); });
    };
    for (const char* heavy : {"h1", "h2", "h3"}) {
        budget.charge(QString::fromLatin1(heavy), 2s);
        submit(heavy);
    }
    EXPECT_EQ(started, (std::vector<std::string>{"h1", "h2"})) << "ten slots free, and the third heavy key waits";
    budget.charge(QStringLiteral("slow"), 300ms);
    submit("slow");
    EXPECT_EQ(started.back(), "slow");
    queue.finished(QStringLiteral("slow"));
    for (const char* fresh : {"n1", "n2", "n3"}) {
        submit(fresh);
    }
    EXPECT_EQ(started, (std::vector<std::string>{"h1", "h2", "slow", "n1", "n2"})) << "new keys take no kept slot";
    budget.charge(QStringLiteral("light"), 10ms);
    submit("light");
    EXPECT_EQ(started.back(), "light");
    queue.finished(QStringLiteral("n1"));
    EXPECT_EQ(started.back(), "light") << "the freed slot is a kept one";
    queue.finished(QStringLiteral("h1"));
    queue.finished(QStringLiteral("n2"));
    EXPECT_EQ(started, (std::vector<std::string>{"h1", "h2", "slow", "n1", "n2", "light", "n3", "h3"}));

    // A kept slot freed while a new key and a light one wait goes to the light one.
    FairShareQueue small(
        2, 1, QueueBounds{}, knownStandingIn(budget), 1,
        qint64(std::chrono::microseconds(250ms).count()));
    std::vector<std::string> order;
    budget.charge(QStringLiteral("a"), 10ms);
    budget.charge(QStringLiteral("b"), 10ms);
    for (const char* key : {"a", "b", "n4", "light"}) {
        small.submit(QString::fromLatin1(key), false, [&order, key] { order.emplace_back(key); });
    }
    small.finished(QStringLiteral("a"));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "light"}));
}

// Queues sharing heavy slots share them: a heavy key waits in one queue while another's heavy work
// runs, light keys pass meanwhile, and the slot given back in one queue starts the heavy work waiting
// in the other.
TEST(FairShareQueueTest, HeavyKeysOfEveryQueueHoldTheSharedHeavySlotsTogether) {
    ManualClock clock;
    CallerTimeBudget budget(clock, {500ms, 5000ms, 60s});
    const FairShareQueue::Standing standing = knownStandingIn(budget);
    const qint64 lightUpTo = std::chrono::microseconds(50ms).count();
    const qint64 heavyFrom = std::chrono::microseconds(100ms).count();
    HeavyWorkSlots heavySlots(1, clock);
    FairShareQueue reads(4, 2, QueueBounds{}, standing, 2, lightUpTo, &heavySlots, heavyFrom);
    FairShareQueue storage(4, 1, QueueBounds{}, standing, 2, lightUpTo, &heavySlots, heavyFrom);
    std::vector<std::string> started;
    const auto submit = [&](FairShareQueue& queue, const char* key) {
        return queue.submit(QString::fromLatin1(key), false, [&started, key] { started.emplace_back(key); });
    };
    for (const char* heavy : {"admin1", "admin2"}) {
        budget.charge(QString::fromLatin1(heavy), 165ms);
    }
    budget.charge(QStringLiteral("agent"), 3ms);
    submit(reads, "admin1");
    submit(storage, "admin2");
    submit(storage, "agent");
    EXPECT_EQ(started, (std::vector<std::string>{"admin1", "agent"})) << "the second heavy key waits in the other queue";
    reads.finished(QStringLiteral("admin1"));
    EXPECT_EQ(started, (std::vector<std::string>{"admin1", "agent", "admin2"}));
    submit(reads, "admin1");
    EXPECT_EQ(started.size(), 3u) << "the slot is held in the storage queue";
    storage.finished(QStringLiteral("admin2"));
    EXPECT_EQ(started.back(), "admin1");
}

// Work is held by what its kind lately cost, whoever sends it: admins each known for quick requests,
// each now sending a kind not seen lately, run one at a time (while another unseen kind runs beside
// them); once the kind is known to take long, one at a time on the heavy slot beside everyone's quick
// work, the heavy slot going back when that work ends, not when a quick request of the key does.
TEST(FairShareQueueTest, WorkIsHeldByWhatItsKindLatelyCostWhoeverSendsIt) {
    using Cost = WorkKind::Cost;
    ManualClock clock;
    CallerTimeBudget budget(clock, {500ms, 5000ms, 60s});
    HeavyWorkSlots heavySlots(1, clock);
    FairShareQueue queue(12, 2, QueueBounds{},
                         knownStandingIn(budget), 6,
                         std::chrono::microseconds(50ms).count(), &heavySlots, std::chrono::microseconds(100ms).count());
    std::vector<std::string> started;
    const auto kind = [](const char* name, Cost cost) { return WorkKind{QString::fromLatin1(name), cost}; };
    const auto submit = [&](const char* key, const char* what, Cost cost) {
        const std::string name = std::string(key) + ":" + what;
        return queue.submit(QString::fromLatin1(key), false, [&started, name] { started.push_back(name); }, kind(what, cost));
    };
    for (const char* known : {"admin1", "admin2", "admin3", "agent"}) {
        budget.charge(QString::fromLatin1(known), 3ms);
    }
    for (const char* admin : {"admin1", "admin2", "admin3"}) {
        submit(admin, "embed", Cost::Unseen);
    }
    submit("agent", "report", Cost::Unseen);
    submit("agent", "page", Cost::Usual);
    EXPECT_EQ(started, (std::vector<std::string>{"admin1:embed", "agent:report", "agent:page"}));
    queue.finished(QStringLiteral("admin1"), kind("embed", Cost::Unseen));
    EXPECT_EQ(started.back(), "admin2:embed");
    queue.finished(QStringLiteral("admin2"), kind("embed", Cost::Unseen));
    EXPECT_EQ(started.back(), "admin3:embed");
    queue.finished(QStringLiteral("admin3"), kind("embed", Cost::Unseen));
    queue.finished(QStringLiteral("agent"), kind("report", Cost::Unseen));
    queue.finished(QStringLiteral("agent"));

    started.clear();
    for (const char* admin : {"admin1", "admin2", "admin3", "n1"}) {
        submit(admin, "embed", Cost::Heavy);
    }
    submit("admin1", "page", Cost::Usual);
    EXPECT_EQ(started, (std::vector<std::string>{"admin1:embed", "admin1:page"}));
    queue.finished(QStringLiteral("admin1"));
    EXPECT_EQ(started.size(), 2u) << "a quick request's end gave back the heavy slot";
    queue.finished(QStringLiteral("admin1"), kind("embed", Cost::Heavy));
    EXPECT_EQ(started.back(), "admin2:embed");
    queue.finished(QStringLiteral("admin2"), kind("embed", Cost::Heavy));
    queue.finished(QStringLiteral("admin3"), kind("embed", Cost::Heavy));
    EXPECT_EQ(started.back(), "n1:embed") << "a new key's heavy work waits for the heavy slot, not an unknown one";
    EXPECT_EQ(started.size(), 5u);
}

// Keys that have taken nothing lately hold a sixth of the slots together until they are known: a
// crowd of new callers sending long work at once leaves the rest to known ones.
TEST(FairShareQueueTest, KeysOfUnknownStandingTogetherHoldASixthOfTheSlots) {
    ManualClock clock;
    CallerTimeBudget budget(clock, {500ms, 5000ms, 60s});
    FairShareQueue queue(12, 2, QueueBounds{},
                         knownStandingIn(budget));
    std::vector<std::string> started;
    const auto submit = [&](const char* key) {
        return queue.submit(QString::fromLatin1(key), false, [&started, key] { started.emplace_back(key); });
    };
    for (const char* fresh : {"n1", "n2", "n3", "n4"}) {
        submit(fresh);
    }
    budget.charge(QStringLiteral("known"), 3ms);
    submit("known");
    EXPECT_EQ(started, (std::vector<std::string>{"n1", "n2", "known"}));
    budget.charge(QStringLiteral("n1"), 165ms);
    queue.finished(QStringLiteral("n1"));
    EXPECT_EQ(started.back(), "n3");
}

// However many addresses ask, callers without a user hold at most half the slots: the rest stay free for
// signed-in users.
TEST(FairShareQueueTest, CallersWithoutAUserHoldAtMostHalfTheSlots) {
    FairShareQueue queue(4, 1, QueueBounds{});
    std::vector<std::string> started;
    const auto submit = [&](const char* key, bool anonymous) {
        return queue.submit(QString::fromLatin1(key), anonymous, [&started, key] { started.emplace_back(key); });
    };
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}) {
        EXPECT_TRUE(submit(address, true));
    }
    EXPECT_TRUE(submit("user", false));
    EXPECT_EQ(started, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "user"}));
    queue.finished(QStringLiteral("user"));  // a free slot, but the addresses hold their half
    EXPECT_EQ(started.size(), 3u);
    queue.finished(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(started.back(), "10.0.0.3");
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
