// The database pools over a running database: how a connection that carried a large answer is
// renewed, and how requests of a kind that took long are held to the heavy slots.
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
#include <vector>

using namespace std::chrono_literals;
using namespace zelmo::gateway;
using zelmo::backend_tests::BackendClient;

namespace {

// Answers its connection's session id, padded to two megabytes for /large; for /slow, when its
// statement started and ended, after a pause of 150 ms.
class SessionOfTheAnswer final : public HttpService {
public:
    explicit SessionOfTheAnswer(PgConnection& connection) : m_connection(connection) {}
    HttpReply handle(const HttpRequest& request) override {
        HttpReply reply = HttpReply::empty(200);
        if (request.path == QLatin1String("/slow")) {
            const PgResult times = m_connection.exec(QStringLiteral(
                "select (extract(epoch from clock_timestamp()) * 1e6)::bigint, pg_sleep(0.15), (extract(epoch from clock_timestamp()) * 1e6)::bigint"));
            reply.body = times.bytes(0, 0) + ' ' + times.bytes(0, 2);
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
    const auto ask = [&sharing](const QString& user, int id) {
        HttpRequest request;
        request.method = QStringLiteral("GET");
        request.path = QStringLiteral("/slow");
        request.query = {{QStringLiteral("select"), QStringLiteral("id,call_logs(*)")}, {QStringLiteral("id"), QStringLiteral("eq.%1").arg(id)}};
        request.caller = user;
        request.callerIsUser = true;
        return sharing->handle(std::move(request));
    };
    for (const char* known : {"admin1", "admin2"}) {
        budget.charge(QString::fromLatin1(known), 3ms);
    }
    ASSERT_EQ(QCoro::waitFor(ask(QStringLiteral("first"), 0)).status, 200);

    std::vector<QCoro::Task<HttpReply>> replies;
    for (const char* user : {"admin1", "admin2", "new"}) {
        replies.push_back(ask(QString::fromLatin1(user), int(replies.size()) + 1));
    }
    std::vector<std::pair<qint64, qint64>> ran;
    for (auto& reply : replies) {
        const QList<QByteArray> times = QCoro::waitFor(std::move(reply)).body.split(' ');
        ASSERT_EQ(times.size(), 2);
        ran.emplace_back(times[0].toLongLong(), times[1].toLongLong());
    }
    std::sort(ran.begin(), ran.end());
    for (size_t i = 1; i < ran.size(); ++i) {
        EXPECT_GE(ran[i].first, ran[i - 1].second) << "two requests of the kind ran at once";
    }
}

}  // namespace
