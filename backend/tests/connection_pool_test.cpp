// A connection that has carried a large answer keeps serving as it is, and is opened afresh once it is
// idle, a moment later, on the pool's clock: a stream of large answers costs the database a new session
// a second at most, and a burst of them leaves libpq's buffers that large for a moment only.
#include "backend_client.h"

#include "db/pg_connection.h"
#include "db/pg_result.h"
#include "http/connection_pool.h"

#include <base/manual_clock.h>
#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace std::chrono_literals;
using namespace zelmo::gateway;
using zelmo::backend_tests::BackendClient;

namespace {

// Answers its connection's session id, padded to two megabytes for /large.
class SessionOfTheAnswer final : public HttpService {
public:
    explicit SessionOfTheAnswer(PgConnection& connection) : m_connection(connection) {}
    HttpReply handle(const HttpRequest& request) override {
        HttpReply reply = HttpReply::empty(200);
        reply.body = m_connection.exec(QStringLiteral("select pg_backend_pid()")).bytes(0, 0);
        if (request.path == QLatin1String("/large")) {
            reply.body += ' ' + QByteArray(2 * 1024 * 1024, 'x');
        }
        return reply;
    }

private:
    PgConnection& m_connection;
};

TEST(ConnectionPoolTest, AConnectionThatCarriedALargeAnswerIsRenewedOnceIdleNotAfterEachAnswer) {
    BackendClient owner;
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    zelmo::ManualClock clock;
    PoolLimits limits;
    limits.bounds.clock = &clock;
    ConnectionPool pool(owner.db.toUtf8(), 1, limits, nullptr, nullptr,
                        [](PgConnection& connection) { return std::make_unique<SessionOfTheAnswer>(connection); });
    const auto session = [&pool](const char* path) {
        HttpRequest request;
        request.method = QStringLiteral("GET");
        request.path = QString::fromLatin1(path);
        request.caller = QStringLiteral("user");
        request.callerIsUser = true;
        return QCoro::waitFor(pool.handle(std::move(request))).body.split(' ').value(0);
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

}  // namespace
