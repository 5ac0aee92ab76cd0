// Realtime channels and their bindings are bounded per socket, channel and user, on a gateway of the
// test's own that allows three channels per socket and four per user, three bindings per channel and
// five per user.
#include "backend_client.h"
#include "fixture_gateway.h"
#include "phoenix_socket.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <memory>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::FixtureGateway;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::text;

namespace {

// A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests use the
// gateway, token and user id without checking them again. The gateway is started for each test,
// after the check that a backend is there at all.
class RealtimeLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        gateway = std::make_unique<FixtureGateway>(
            BackendClient(), QStringList{QStringLiteral("--channels-per-socket"), QStringLiteral("3"),
                                         QStringLiteral("--channels-per-user"), QStringLiteral("4"),
                                         QStringLiteral("--bindings-per-channel"), QStringLiteral("3"),
                                         QStringLiteral("--bindings-per-user"), QStringLiteral("5")});
        ASSERT_TRUE(gateway->running()) << "fixture gateway did not start";
        const Json session = gateway->client.signIn(QStringLiteral("agent"));
        token = text(session, "access_token");
        ASSERT_FALSE(token.empty()) << session.dump();
        userId = session["user"]["id"].get<std::string>();
    }

    // Joins `topic` listening to the user's own profile with `count` bindings; returns the reply's status,
    // or its reason when refused.
    std::string join(PhoenixSocket& socket, const QString& topic, int count = 1) {
        // One number serves as both join reference and message reference. The counter is shared by
        // the sockets of a test, so a reply found by it belongs to this join and not to an earlier
        // one on the same topic.
        const std::string ref = std::to_string(++m_ref);
        Json bindings = Json::array();
        // Takes events from the front of the list: a count of 1 gives just "*", 3 gives "*",
        // INSERT and UPDATE, and 4 is one more than a channel may hold. A count above 4 still
        // gives 4 bindings.
        for (const char* event : {"*", "INSERT", "UPDATE", "DELETE"}) {
            if (int(bindings.size()) < count) {
                bindings.push_back({{"event", event}, {"schema", "public"}, {"table", "profiles"}, {"filter", "id=eq." + userId}});
            }
        }
        socket.send(ref, ref, topic, "phx_join", Json{{"config", {{"postgres_changes", bindings}}}, {"access_token", token}});
        zelmo::testing::pumpUntil([&] { return !socket.find("phx_reply", ref).is_null(); });
        const Json reply = socket.find("phx_reply", ref);
        return reply["payload"]["status"] == "ok" ? "ok" : text(reply["payload"]["response"], "reason");
    }

    std::unique_ptr<FixtureGateway> gateway;
    std::string token;
    std::string userId;

private:
    int m_ref = 0;
};

TEST_F(RealtimeLimitsTest, JoinsPastTheSocketsOrTheUsersShareAreRefusedUntilAChannelIsLeft) {
    PhoenixSocket first(gateway->client, QStringLiteral("1.0.0"));
    PhoenixSocket second(gateway->client, QStringLiteral("1.0.0"));
    ASSERT_TRUE(first.connected && second.connected);
    for (const char* topic : {"realtime:a", "realtime:b", "realtime:c"}) {
        EXPECT_EQ(join(first, QString::fromLatin1(topic)), "ok") << topic;
    }
    // The user holds three of four channels here, so it is the socket's limit of three that
    // refuses this one.
    EXPECT_EQ(join(first, QStringLiteral("realtime:d")), "Too many channels on this connection");
    EXPECT_EQ(join(first, QStringLiteral("realtime:a")), "ok") << "joining a channel again replaces it";

    // This is the user's fourth channel, counted across both sockets. The next join would be the
    // fifth, while the second socket itself holds only one, so the refusal has to name the user's
    // limit.
    EXPECT_EQ(join(second, QStringLiteral("realtime:e")), "ok");
    EXPECT_EQ(join(second, QStringLiteral("realtime:f")), "Too many channels for this user");

    const std::string ref = "leave";
    // Leaving on the first socket frees a place that the second one then takes: 4 - 1 + 1 = 4. The
    // reply is awaited first, so that the join cannot overtake the leave.
    first.send(ref, ref, QStringLiteral("realtime:b"), "phx_leave", Json::object());
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !first.find("phx_reply", ref).is_null(); }));
    EXPECT_EQ(join(second, QStringLiteral("realtime:f")), "ok");
}

TEST_F(RealtimeLimitsTest, JoinsPastTheChannelsOrTheUsersShareOfBindingsAreRefusedUntilAChannelIsLeft) {
    PhoenixSocket socket(gateway->client, QStringLiteral("1.0.0"));
    ASSERT_TRUE(socket.connected);
    EXPECT_EQ(join(socket, QStringLiteral("realtime:a"), 4), "Too many bindings on this channel");
    EXPECT_EQ(join(socket, QStringLiteral("realtime:a"), 3), "ok");
    // Three bindings are held by now, and 3 + 3 = 6 passes the user's five, though three are
    // allowed on one channel. With two the total is exactly five, which is still accepted.
    EXPECT_EQ(join(socket, QStringLiteral("realtime:b"), 3), "Too many bindings for this user");
    EXPECT_EQ(join(socket, QStringLiteral("realtime:b"), 2), "ok");
    // The replaced channel's three bindings are released and one is taken, so the total falls from
    // 5 to 3. That leaves room for the two on the next channel, which fill the five again.
    EXPECT_EQ(join(socket, QStringLiteral("realtime:a"), 1), "ok") << "joining a channel again gives its bindings back";
    EXPECT_EQ(join(socket, QStringLiteral("realtime:c"), 2), "ok");

    const std::string ref = "leave";
    socket.send(ref, ref, QStringLiteral("realtime:b"), "phx_leave", Json::object());
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !socket.find("phx_reply", ref).is_null(); }));
    // The leave gave back two bindings and one of the socket's three channels, and this join needs
    // both.
    EXPECT_EQ(join(socket, QStringLiteral("realtime:b"), 2), "ok");
}

}  // namespace
