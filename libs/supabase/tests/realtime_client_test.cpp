/*
 * Runs a RealtimeClient against a scripted Phoenix server over a real socket. Two kinds of time
 * are at work: pumpUntil turns the event loop so that frames can travel, while heartbeats and
 * reconnects come due only when a test advances the ManualClock. The tests then check what the
 * server recorded and what the channel callbacks collected. Frames arrive in order, so several
 * tests wait for a later frame to prove that an earlier one has been handled.
 */
#include "fake_phoenix_server.h"

#include "supabase/realtime_client.h"

#include "base/manual_clock.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <numeric>
#include <optional>

using namespace std::chrono_literals;

namespace zelmo::supabase {
namespace {

using zelmo::testing::pumpUntil;

class RealtimeClientTest : public ::testing::Test {
protected:
    // Filters the server's whole history, oldest first, so counts add up across reconnects: a
    // join, a dropped connection and a rejoin give two "phx_join" frames. The result is a copy and
    // stays valid while more frames arrive.
    std::vector<Json> framesOf(const std::string& event) const {
        std::vector<Json> frames;
        std::copy_if(server.received.begin(), server.received.end(), std::back_inserter(frames),
                     [&](const Json& f) { return f["event"] == event; });
        return frames;
    }

    // The topic is fixed, so a test must open the channel "calls" to receive this frame. The ids
    // name the bindings it is meant for. The record's id is sent as text with the column type
    // int8, and the callbacks see it as a number: "7" arrives as 7.
    Json change(const char* type, std::vector<int> ids, int record = 7) const {
        const std::string id = std::to_string(record);
        return {{"topic", "realtime:calls"}, {"event", "postgres_changes"}, {"ref", nullptr},
                {"payload", {{"ids", ids}, {"data", {{"schema", "public"}, {"table", "bookings"}, {"type", type},
                                                     {"columns", Json::array({{{"name", "id"}, {"type", "int8"}}})},
                                                     {"record", {{"id", id}}}, {"old_record", {{"id", id}}}}}}}};
    }

    // Declaration order matters: the client is built from the server's address and the clock, so
    // both must come before it, and they are destroyed after it.
    test::FakePhoenixServer server;
    ManualClock clock;
    RealtimeClient client{server.url(), "sb_publishable_key", false, clock};
    std::vector<ChannelStatus> statuses;
};

TEST_F(RealtimeClientTest, JoinsRoutesChangesByBindingAndPushesNewTokens) {
    // Set before subscribing, so that the join frame already carries it.
    client.setAccessToken(QStringLiteral("token-1"));
    auto channel = client.channel("calls");
    std::vector<std::string> inserts;
    std::vector<std::string> anyProfile;
    // Bindings are registered before subscribe() because the join frame lists them. The server
    // numbers them from 100 in that order: this one becomes 100, the profiles one 101.
    channel->onPostgresChanges({ChangeEvent::Insert, "public", "bookings", {}},
                               [&](const PostgresChange& c) { inserts.push_back(c.record.dump()); });
    channel->onPostgresChanges({ChangeEvent::All, "public", "profiles", "id=eq.u1"},
                               [&](const PostgresChange& c) { anyProfile.push_back(c.record.dump()); });
    channel->subscribe([&](ChannelStatus s, const QString&) { statuses.push_back(s); });
    ASSERT_TRUE(pumpUntil([&] { return channel->isJoined(); }));

    const Json join = framesOf("phx_join").at(0);
    EXPECT_EQ(join["topic"], "realtime:calls");
    // The join's own ref doubles as its join_ref, and later pushes on the channel repeat it, as
    // the token push below does.
    EXPECT_EQ(join["join_ref"], join["ref"]);
    EXPECT_EQ(join["payload"]["access_token"], "token-1");
    // An empty filter is left out of the binding altogether, and ChangeEvent::All is written as
    // "*".
    EXPECT_EQ(join["payload"]["config"]["postgres_changes"],
              Json::parse(R"([{"event":"INSERT","schema":"public","table":"bookings"},
                              {"event":"*","schema":"public","table":"profiles","filter":"id=eq.u1"}])"));

    // The reply to the join only gives Joined; this system message is what moves the channel on to
    // Subscribed.
    server.push({{"topic", "realtime:calls"}, {"event", "system"}, {"ref", nullptr},
                 {"payload", {{"extension", "postgres_changes"}, {"status", "ok"}, {"message", "Subscribed to PostgreSQL"}}}});
    server.push(change("INSERT", {100}));
    server.push(change("DELETE", {100}));  // binding 100 listens to inserts only
    // Sent last as a marker: once it is seen, the DELETE before it has been handled too, so the
    // check on inserts can't pass too early. Its data names the table bookings, yet it reaches the
    // profiles callback, because the id alone decides the route.
    server.push(change("UPDATE", {101}));
    ASSERT_TRUE(pumpUntil([&] { return anyProfile.size() == 1; }));
    EXPECT_EQ(inserts, std::vector<std::string>{R"({"id":7})"});
    EXPECT_EQ(statuses, (std::vector{ChannelStatus::Joined, ChannelStatus::Subscribed}));

    // On a joined channel a new token goes out as a frame of its own, without a new join.
    client.setAccessToken(QStringLiteral("token-2"));
    ASSERT_TRUE(pumpUntil([&] { return !framesOf("access_token").empty(); }));
    const Json tokenPush = framesOf("access_token").front();
    EXPECT_EQ(tokenPush["payload"]["access_token"], "token-2");
    EXPECT_EQ(tokenPush["join_ref"], join["ref"]);

    client.removeChannel(channel);
    EXPECT_FALSE(client.isConnected());  // the last channel closes the socket
    // The client already reports itself disconnected, yet the leave frame must still reach the
    // server.
    EXPECT_TRUE(pumpUntil([&] { return !framesOf("phx_leave").empty(); }));
}

// Timeline on the manual clock: 25 s first heartbeat, answered; 50 s second heartbeat, unanswered;
// 75 s connection given up; 76 s reconnect and rejoin.
TEST_F(RealtimeClientTest, UnansweredHeartbeatReconnectsAndRejoinsWithTheCurrentToken) {
    auto channel = client.channel("calls");
    int changes = 0;
    channel->onPostgresChanges({}, [&](const PostgresChange&) { ++changes; });
    channel->subscribe([&](ChannelStatus s, const QString&) { statuses.push_back(s); });
    ASSERT_TRUE(pumpUntil([&] { return channel->isJoined(); }));

    clock.advance(25s);
    ASSERT_TRUE(pumpUntil([&] { return framesOf("heartbeat").size() == 1; }));
    EXPECT_EQ(framesOf("heartbeat")[0]["topic"], "phoenix");
    // Frames arrive in order: once this change is seen, the heartbeat reply sent before it was read too.
    server.push(change("INSERT", {100}));
    // Without this wait the next advance could find the first heartbeat still unanswered and give
    // up the connection one beat early.
    ASSERT_TRUE(pumpUntil([&] { return changes == 1; }));

    server.answerHeartbeats = false;
    clock.advance(25s);  // answered: a second heartbeat goes out
    ASSERT_TRUE(pumpUntil([&] { return framesOf("heartbeat").size() == 2; }));
    // No token was set when the first join went out, so finding this one in the second join shows
    // that the payload is built anew for each join.
    client.setAccessToken(QStringLiteral("token-late"));
    clock.advance(25s);  // the second one is still unanswered: the connection is treated as dead
    // Checked without pumping: the client gives up the connection and reports the error inside
    // advance() itself.
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(statuses.back(), ChannelStatus::ChannelError);

    clock.advance(1s);  // first reconnect attempt after 1 s
    ASSERT_TRUE(pumpUntil([&] { return server.connections() == 2 && channel->isJoined(); }));
    const auto joins = framesOf("phx_join");
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_NE(joins[1]["ref"], joins[0]["ref"]);
    EXPECT_EQ(joins[1]["payload"]["access_token"], "token-late");
    EXPECT_EQ(statuses.back(), ChannelStatus::Joined);
}

TEST_F(RealtimeClientTest, RefusedJoinIsRetriedWithBackoffAndServerDropIsRecovered) {
    // Must be set before subscribe(), or the first join would be accepted.
    server.refuseJoins = true;
    auto channel = client.channel("calls");
    QString reason;
    channel->subscribe([&](ChannelStatus s, const QString& message) {
        statuses.push_back(s);
        reason = message;
    });
    ASSERT_TRUE(pumpUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses.back(), ChannelStatus::ChannelError);
    EXPECT_EQ(reason, "Unauthorized: nope");

    clock.advance(1s);
    ASSERT_TRUE(pumpUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(framesOf("phx_join").size(), 2u);
    clock.advance(1s);  // the second retry waits 2 s
    // The condition never holds, so this just pumps for 100 ms of real time, giving a join sent
    // too early the chance to show up.
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(framesOf("phx_join").size(), 2u);
    // Joins are accepted again before the last second passes, so the retry due at 2 s is the one
    // that succeeds.
    server.refuseJoins = false;
    clock.advance(1s);
    ASSERT_TRUE(pumpUntil([&] { return channel->isJoined(); }));

    server.dropConnection();
    ASSERT_TRUE(pumpUntil([&] { return !client.isConnected(); }));
    clock.advance(1s);
    // Two connections in total: the refused joins were retried on the first socket, and only the
    // drop opened another.
    EXPECT_TRUE(pumpUntil([&] { return server.connections() == 2 && channel->isJoined(); }));
}

// A burst of changes (as a bulk import causes) is handed out a slice per turn of the event loop:
// every change arrives, in order, and other work gets its turn before the burst is through.
TEST_F(RealtimeClientTest, BurstIsDeliveredInOrderWithTheEventLoopTurningBetweenSlices) {
    auto channel = client.channel("calls");
    std::vector<qint64> records;
    std::optional<std::size_t> deliveredWhenLoopTurned;
    channel->onPostgresChanges({}, [&](const PostgresChange& c) {
        records.push_back(c.record["id"].get<qint64>());
        if (records.size() == 1) {
            // Queued at the first change, this runs when control next returns to the event loop,
            // and notes how many changes had been delivered by then.
            QMetaObject::invokeMethod(
                qApp, [&] { deliveredWhenLoopTurned = records.size(); }, Qt::QueuedConnection);
        }
    });
    channel->subscribe();
    ASSERT_TRUE(pumpUntil([&] { return channel->isJoined(); }));

    // Small enough to be read from the socket in one go, so that only slicing lets the loop turn.
    constexpr int kBurst = 4 * RealtimeClient::kFramesPerTurn;
    for (int n = 0; n < kBurst; ++n) {
        server.push(change("INSERT", {100}, n));
    }
    ASSERT_TRUE(pumpUntil([&] { return records.size() == std::size_t(kBurst); }));
    std::vector<qint64> expected(kBurst);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(records, expected);
    ASSERT_TRUE(deliveredWhenLoopTurned);
    // Had the whole burst been delivered in one turn, the queued call would have counted all
    // kBurst records.
    EXPECT_LT(*deliveredWhenLoopTurned, std::size_t(kBurst));
}

// Changes still waiting when the connection closes are delivered before the channel hears of the
// loss, and nothing of the old connection follows it.
TEST_F(RealtimeClientTest, ChangesWaitingAtACloseArriveBeforeTheChannelError) {
    auto channel = client.channel("calls");
    std::vector<std::string> events;
    channel->onPostgresChanges(
        {}, [&](const PostgresChange& c) { events.push_back(std::to_string(c.record["id"].get<qint64>())); });
    channel->subscribe([&](ChannelStatus s, const QString&) {
        // Only the loss is noted; Joined passes through here too and would otherwise add an entry
        // to the list.
        if (s == ChannelStatus::ChannelError) {
            events.push_back("lost");
        }
    });
    ASSERT_TRUE(pumpUntil([&] { return channel->isJoined(); }));

    // Four turns' worth of frames, so that changes are still waiting when the close arrives.
    constexpr int kBurst = 4 * RealtimeClient::kFramesPerTurn;
    std::vector<std::string> expected;
    for (int n = 0; n < kBurst; ++n) {
        server.push(change("INSERT", {100}, n));
        expected.push_back(std::to_string(n));
    }
    server.closeConnection();
    expected.push_back("lost");
    ASSERT_TRUE(pumpUntil([&] { return !client.isConnected(); }));
    pumpUntil([] { return false; }, 50);  // nothing more may come
    // Changes and the loss share one list, so this comparison checks their order as well: "0", "1"
    // and so on, then "lost".
    EXPECT_EQ(events, expected);
}

}  // namespace
}  // namespace zelmo::supabase
