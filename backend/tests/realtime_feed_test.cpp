#include "fixture_gateway.h"
#include "phoenix_socket.h"
#include "raw_web_socket.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>
#include <supabase_testing/scratch_booking_category.h>

#include <QUuid>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::FixtureGateway;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::RawWebSocket;
using zelmo::testing::ScratchBookingCategory;

namespace {

const Json kEveryPublicChange = Json::array({Json{{"event", "*"}, {"schema", "public"}}});

// A realtime client that joins and then stops reading, as a stalled or very slow machine would: what
// the gateway pushes to it piles up on the gateway's side of the connection.
class StalledSubscriber : public RawWebSocket {
public:
    StalledSubscriber(const BackendClient& client, const QByteArray& token) : RawWebSocket(client) {
        if (!upgraded) {
            return;
        }
        const Json join{{"topic", "realtime:stalled"}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                        {"payload", Json{{"config", Json{{"postgres_changes", kEveryPublicChange}}},
                                         {"access_token", token.toStdString()}}}};
        sendText(QByteArray::fromStdString(join.dump()));
        joined = readUntil("Subscribed to PostgreSQL");
        // From here on nothing is read: the socket keeps at most this much, then the kernel's window closes.
        socket.setReadBufferSize(4096);
    }

    bool joined = false;
};

// Each test runs its own gateway process, so that a crash shows as that process being gone and no
// other suite is disturbed.
class RealtimeFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        gateway = std::make_unique<FixtureGateway>(BackendClient());
        ASSERT_TRUE(gateway->running()) << "fixture gateway did not start";
        token = gateway->client.token("admin");
        ASSERT_FALSE(token.isEmpty());
        tag = QStringLiteral("burst-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        category = std::make_unique<ScratchBookingCategory>(tag);
        watcher = watch(*gateway, token);
        ASSERT_TRUE(watcher);
    }
    void TearDown() override {
        watcher.reset();
        gateway.reset();
        if (!tag.isEmpty()) {
            // Only this test's own rows, which nothing refers to: removed without feeding the change
            // log (the replica role skips the row triggers), which would take long for a burst.
            owner.sql(QStringLiteral("set session_replication_role = replica; delete from bookings where remarks like '%1%'").arg(tag));
        }
        category.reset();
    }

    // One statement inserting `rows` bookings of the admin with remarks of about `noteBytes`, as the database
    // owner. The statement runs beside this thread's event loop, so the test's clients keep reading meanwhile.
    void insertBurst(int rows, int noteBytes) const {
        std::future<void> done = std::async(std::launch::async, [this, rows, noteBytes] { insertBurstNow(rows, noteBytes); });
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 120000));
        done.get();
    }
    void insertBurstNow(int rows, int noteBytes) const {
        owner.sql(QStringLiteral("insert into bookings (category_id, agent_id, name, remarks) "
                                 "select '%1', (select id from profiles where email = 'admin@zelmo.local'), 'n' || g, "
                                 "'%2 ' || repeat('x', %4) from generate_series(1, %3) g")
                      .arg(category->id(), tag)
                      .arg(rows)
                      .arg(noteBytes));
    }
    // A client of `on` that hears of the row written after a burst (as the admin, whose token of `on` is
    // `admin`); null when it cannot join.
    std::unique_ptr<PhoenixSocket> watch(const FixtureGateway& on, const QByteArray& admin) const {
        auto socket = std::make_unique<PhoenixSocket>(on.client, QStringLiteral("1.0.0"));
        const Json reply = socket->join(QStringLiteral("realtime:watcher"), admin,
                                        Json::array({Json{{"event", "INSERT"}, {"schema", "public"}, {"table", "bookings"},
                                                          {"filter", ("remarks=eq." + tag + "-end").toStdString()}}}));
        EXPECT_EQ(reply["payload"]["status"], "ok") << reply.dump();
        return reply["payload"]["status"] == "ok" ? std::move(socket) : nullptr;
    }
    // A row written after the burst: once `by` has it, its gateway has fed the whole burst.
    bool feedReachesTheEnd(const PhoenixSocket& by) const {
        owner.sql(QStringLiteral("insert into bookings (category_id, agent_id, name, remarks) "
                                 "select '%1', id, 'end', '%2-end' from profiles where email = 'admin@zelmo.local'")
                      .arg(category->id(), tag));
        return zelmo::testing::pumpUntil([&by] { return !by.changes().empty(); }, 60000);
    }
    bool feedReachesTheEnd() const { return feedReachesTheEnd(*watcher); }
    void expectGatewayServes() const {
        ASSERT_TRUE(gateway->running()) << "the gateway process died";
        const auto reply = gateway->client.send("GET", QStringLiteral("/rest/v1/bookings?select=id&limit=1"), {}, {}, token);
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
    }

    std::unique_ptr<FixtureGateway> gateway;
    QByteArray token;
    QString tag;
    std::unique_ptr<PhoenixSocket> watcher;
    BackendClient owner;
    std::unique_ptr<ScratchBookingCategory> category;  // holds this test's bookings
};

// A client subscribed to every change that goes away while a large burst is being fed to it (reset,
// or closed with much still unsent to it): the gateway lets the connection go and carries on with
// its other clients, which get every change of the bursts.
TEST_F(RealtimeFeedTest, ClientDroppingMidBurstLeavesTheGatewayServing) {
    // Both bursts' changes to the survivor (about 2 KB each) stay below what the gateway keeps for a client
    // that is slow to read, as a test process on a busy machine may be.
    constexpr int kRows = 3000;
    PhoenixSocket survivor(gateway->client, QStringLiteral("1.0.0"));
    // Only this test's bookings: other tests' bursts running beside it would otherwise fill its backlog too.
    const Json ownBookings = Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "bookings"},
                                               {"filter", ("category_id=eq." + category->id()).toStdString()}}});
    ASSERT_EQ(survivor.join(QStringLiteral("realtime:survivor"), token, ownBookings)["payload"]["status"], "ok");
    for (const bool reset : {true, false}) {
        PhoenixSocket client(gateway->client, QStringLiteral("1.0.0"));
        ASSERT_TRUE(client.connected);
        ASSERT_EQ(client.join(QStringLiteral("realtime:everything"), token, kEveryPublicChange)["payload"]["status"], "ok");
        insertBurst(kRows, 20);
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !client.changes().empty(); }, 30000)) << "no change arrived";
        if (reset) {
            client.socket.abort();
        } else {
            client.socket.close();
        }
        ASSERT_TRUE(gateway->running()) << "the gateway process died, reset " << reset;
    }
    ASSERT_TRUE(feedReachesTheEnd());
    expectGatewayServes();
    // Counts as frames arrive: asked after every wake-up, a count from the start would slow the reader.
    size_t counted = 0;
    int n = 0;
    const auto burstChanges = [&] {
        for (; counted < survivor.frames.size(); ++counted) {
            const Json& frame = survivor.frames[counted];
            if (frame.value("event", Json()) == "postgres_changes") {
                const std::string remarks = frame["payload"]["data"]["record"].value("remarks", std::string());
                n += QString::fromStdString(remarks).startsWith(tag + QLatin1Char(' '));
            }
        }
        return n;
    };
    zelmo::testing::pumpUntil([&] { return burstChanges() >= 2 * kRows; }, 60000);
    EXPECT_EQ(burstChanges(), 2 * kRows);
}

// A client that stops reading while far more is pushed to it than the gateway keeps for one client:
// the gateway cuts it off (it reconnects and reads afresh) instead of holding the whole backlog.
TEST_F(RealtimeFeedTest, StalledClientIsCutOffInsteadOfPilingUpItsBacklog) {
    StalledSubscriber stalled(gateway->client, token);
    ASSERT_TRUE(stalled.joined) << stalled.received.constData();
    constexpr int kRows = 52000;
    // Remarks hold 2,000 characters, the tag included; each change is over 2 KB on the wire: ~100 MB in all.
    constexpr int kNoteBytes = 1900;
    insertBurst(kRows, kNoteBytes);
    ASSERT_TRUE(feedReachesTheEnd());
    EXPECT_TRUE(stalled.drainUntilClosed(20000)) << "still open after reading " << stalled.received.size() << " bytes";
    EXPECT_LT(stalled.received.size(), qint64(kRows) * kNoteBytes / 2);
    expectGatewayServes();
}

// Stalled clients whose backlogs each stay within what one socket may keep, but together pass what
// one user's sockets, or all sockets, may keep: the gateway cuts them off, and not the user's socket
// that reads.
TEST_F(RealtimeFeedTest, StalledClientsAreCutOffPastTheirUsersOrTheProcesssTotal) {
    struct Case {
        const char* what;
        QStringList arguments;
        std::vector<QString> roles;
    };
    const std::vector<Case> cases{
        {"one user's sockets", {QStringLiteral("--realtime-backlog-per-user"), QStringLiteral("2097152")}, {"admin", "admin", "admin"}},
        {"two users' sockets", {QStringLiteral("--realtime-backlog-total"), QStringLiteral("4194304")}, {"admin", "super_admin"}},
    };
    for (const Case& c : cases) {
        const FixtureGateway limited(BackendClient(), c.arguments);
        ASSERT_TRUE(limited.running()) << c.what;
        const std::unique_ptr<PhoenixSocket> reader = watch(limited, limited.client.token(QStringLiteral("admin")));
        ASSERT_TRUE(reader) << c.what;
        std::vector<std::unique_ptr<StalledSubscriber>> stalled;
        for (const QString& role : c.roles) {
            stalled.push_back(std::make_unique<StalledSubscriber>(limited.client, limited.client.token(role)));
            ASSERT_TRUE(stalled.back()->joined) << c.what << ": " << stalled.back()->received.constData();
        }
        // About 10 MB to each socket: past what the kernel buffers, within what one socket may keep.
        insertBurst(5000, 1900);
        ASSERT_TRUE(feedReachesTheEnd(*reader)) << c.what;
        EXPECT_FALSE(reader->closed) << c.what;
        for (const auto& subscriber : stalled) {
            EXPECT_TRUE(subscriber->drainUntilClosed(20000)) << c.what << ": still open after " << subscriber->received.size() << " bytes";
        }
    }
}

}  // namespace
