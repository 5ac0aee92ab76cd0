// The database pools over a running database: how a connection that carried a large answer is
// renewed, and how requests of a kind that took long, and their callers, are held to the heavy slots.
#include "backend_client.h"

#include "db/pg_connection.h"
#include "db/pg_result.h"
#include "http/connection_pool.h"

#include <base/manual_clock.h>
#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QCoroTask>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using namespace zelmo::gateway;
using zelmo::backend_tests::BackendClient;

namespace {

// Answers its connection's session id, padded to two megabytes for /large; for /slow, when its
// statement started and ended, after a pause of `pause` milliseconds; for /now, when its statement ran.
class SessionOfTheAnswer final : public HttpService {
public:
    explicit SessionOfTheAnswer(PgConnection& connection) : m_connection(connection) {}
    HttpReply handle(const HttpRequest& request) override {
        HttpReply reply = HttpReply::empty(200);
        if (request.path == QLatin1String("/slow")) {
            const PgResult times = m_connection.exec(
                QStringLiteral("select (extract(epoch from clock_timestamp()) * 1e6)::bigint, pg_sleep(%1), "
                               "(extract(epoch from clock_timestamp()) * 1e6)::bigint")
                    .arg(request.queryValue(QStringLiteral("pause")).toInt() / 1000.0));
            reply.body = times.bytes(0, 0) + ' ' + times.bytes(0, 2);
            return reply;
        }
        if (request.path == QLatin1String("/now")) {
            reply.body = m_connection.exec(QStringLiteral("select (extract(epoch from clock_timestamp()) * 1e6)::bigint")).bytes(0, 0);
            return reply;
        }
        reply.body = m_connection.exec(QStringLiteral("select pg_backend_pid()")).bytes(0, 0);
        if (request.path == QLatin1String("/large")) {
            reply.body += ' ' + QByteArray(2 * 1024 * 1024, 'x');
        }
        return reply;
    }

private:
    PgConnection& m_connection;
};

class ConnectionPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        limits.bounds.clock = &clock;
    }
    // A pool of `connections` over the running database, each answering with SessionOfTheAnswer.
    std::unique_ptr<ConnectionPool> pool(int connections, CallerTimeBudget* budget, HeavyWorkSlots* heavySlots) {
        return std::make_unique<ConnectionPool>(BackendClient().db.toUtf8(), connections, limits, budget, heavySlots,
                                                [](PgConnection& connection) { return std::make_unique<SessionOfTheAnswer>(connection); });
    }
    // A user's request of `path`, of a kind that reads call logs, asked of `of`; /slow pauses `pauseMs`.
    static QCoro::Task<HttpReply> ask(ConnectionPool& of, const QString& user, const QString& path, int id, int pauseMs = 150) {
        HttpRequest request;
        request.method = QStringLiteral("GET");
        request.path = path;
        request.query = {{QStringLiteral("select"), QStringLiteral("id,call_logs(*)")},
                         {QStringLiteral("id"), QStringLiteral("eq.%1").arg(id)},
                         {QStringLiteral("pause"), QString::number(pauseMs)}};
        request.caller = user;
        request.callerIsUser = true;
        return of.handle(std::move(request));
    }
    // When a /slow reply's statement started and ended.
    static std::pair<qint64, qint64> ranFor(QCoro::Task<HttpReply> reply) {
        const QList<QByteArray> times = QCoro::waitFor(std::move(reply)).body.split(' ');
        return {times.value(0).toLongLong(), times.value(1).toLongLong()};
    }

    zelmo::ManualClock clock;
    PoolLimits limits;
};

// A connection that has carried a large answer keeps serving as it is, and is opened afresh once it is
// idle, a moment later, on the pool's clock: a stream of large answers costs the database a new session
// a second at most, and a burst of them leaves libpq's buffers that large for a moment only.
TEST_F(ConnectionPoolTest, AConnectionThatCarriedALargeAnswerIsRenewedOnceIdleNotAfterEachAnswer) {
    const std::unique_ptr<ConnectionPool> renewing = pool(1, nullptr, nullptr);
    const auto session = [&renewing](const char* path) {
        HttpRequest request;
        request.method = QStringLiteral("GET");
        request.path = QString::fromLatin1(path);
        request.caller = QStringLiteral("user");
        request.callerIsUser = true;
        return QCoro::waitFor(renewing->handle(std::move(request))).body.split(' ').value(0);
    };
    const QByteArray first = session("/small");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(session("/large"), first);
    EXPECT_EQ(session("/large"), first) << "renewed right after a large answer";
    clock.advance(1s);
    // The renewal runs on a pool thread; the next request waits for the connection it renews.
    const QByteArray renewed = session("/small");
    EXPECT_NE(renewed, first);
    clock.advance(1s);
    EXPECT_EQ(session("/small"), renewed) << "a connection that carried no large answer since is kept";
}

// Once one request of a kind has held a connection long, the others of that kind, whatever their
// values and whoever sends them (users known for quick requests, or not seen yet), take the heavy slot
// in turn, while the pool has connections to spare.
TEST_F(ConnectionPoolTest, RequestsOfAKindThatTookLongRunOneAtATimeWhoeverSendsThem) {
    CallerTimeBudget budget(clock, {500ms, 5000ms, 60s});
    HeavyWorkSlots heavySlots(1, clock);
    const std::unique_ptr<ConnectionPool> sharing = pool(6, &budget, &heavySlots);
    const QString slow = QStringLiteral("/slow");
    for (const char* known : {"admin1", "admin2"}) {
        budget.charge(QString::fromLatin1(known), 3ms);
    }
    ASSERT_EQ(QCoro::waitFor(ask(*sharing, QStringLiteral("first"), slow, 0)).status, 200);

    std::vector<QCoro::Task<HttpReply>> replies;
    for (const char* user : {"admin1", "admin2", "new"}) {
        replies.push_back(ask(*sharing, QString::fromLatin1(user), slow, int(replies.size()) + 1));
    }
    std::vector<std::pair<qint64, qint64>> ran;
    for (auto& reply : replies) {
        ran.push_back(ranFor(std::move(reply)));
        ASSERT_GT(ran.back().first, 0);
    }
    std::sort(ran.begin(), ran.end());
    for (size_t i = 1; i < ran.size(); ++i) {
        EXPECT_GE(ran[i].first, ran[i - 1].second) << "two requests of the kind ran at once";
    }
}

}  // namespace

// A user known for quick requests who waits with work of a new kind stands heavy as soon as the kind's
// first request proves long, before its own has run: its own request of the kind, and its quick one
// after it, wait for the heavy slot, and do not run side by side.
TEST_F(ConnectionPoolTest, ACallerWaitingOnANewKindThatProvesLongStandsHeavyBeforeItsOwnHasRun) {
    CallerTimeBudget budget(clock, {500ms, 5000ms, 60s});
    HeavyWorkSlots heavySlots(1, clock);
    const std::unique_ptr<ConnectionPool> sharing = pool(6, &budget, &heavySlots);
    const QString waiter = QStringLiteral("waiter");
    budget.charge(waiter, 3ms);
    QCoro::Task<HttpReply> first = ask(*sharing, QStringLiteral("first"), QStringLiteral("/slow"), 0);
    QCoro::Task<HttpReply> waiting = ask(*sharing, waiter, QStringLiteral("/slow"), 1);
    ASSERT_EQ(QCoro::waitFor(std::move(first)).status, 200);
    EXPECT_GE(budget.standing(waiter), 100ms);

    const qint64 quickRan = QCoro::waitFor(ask(*sharing, waiter, QStringLiteral("/now"), 2)).body.toLongLong();
    const auto [waitingStarted, waitingEnded] = ranFor(std::move(waiting));
    ASSERT_GT(waitingStarted, 0);
    EXPECT_GE(quickRan, waitingEnded) << "the waiter's quick request ran beside its heavy one";
}

// One caller asking a kind slowly (its values make the same statement long) does not hold everyone who
// asks it quickly to the heavy slot: theirs runs beside the slow caller's next one.
TEST_F(ConnectionPoolTest, OneCallersSlowRequestsOfAKindLeaveOthersQuickOnesOfItFree) {
    CallerTimeBudget budget(clock, {500ms, 5000ms, 60s});
    HeavyWorkSlots heavySlots(1, clock);
    const std::unique_ptr<ConnectionPool> sharing = pool(6, &budget, &heavySlots);
    const QString slow = QStringLiteral("/slow");
    ASSERT_EQ(QCoro::waitFor(ask(*sharing, QStringLiteral("honest"), slow, 1, 0)).status, 200);
    ASSERT_EQ(QCoro::waitFor(ask(*sharing, QStringLiteral("slow"), slow, 2, 150)).status, 200);

    QCoro::Task<HttpReply> again = ask(*sharing, QStringLiteral("slow"), slow, 3, 150);
    const auto [quickStarted, quickEnded] = ranFor(ask(*sharing, QStringLiteral("another"), slow, 4, 0));
    const auto [slowStarted, slowEnded] = ranFor(std::move(again));
    ASSERT_GT(quickStarted, 0);
    ASSERT_GT(slowStarted, 0);
    EXPECT_LT(quickEnded, slowEnded) << "a quick request of the kind waited for the slow caller's";
}
