// Realtime channels are bounded per socket and per user, on a gateway of the test's own that allows
// three channels per socket and four per user.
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

class RealtimeLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        gateway = std::make_unique<FixtureGateway>(
            BackendClient(), QStringList{QStringLiteral("--channels-per-socket"), QStringLiteral("3"),
                                         QStringLiteral("--channels-per-user"), QStringLiteral("4")});
        ASSERT_TRUE(gateway->running()) << "fixture gateway did not start";
        const Json session = gateway->client.signIn(QStringLiteral("agent"));
        token = text(session, "access_token");
        ASSERT_FALSE(token.empty()) << session.dump();
        userId = session["user"]["id"].get<std::string>();
    }

    // Joins `topic` listening to the user's own profile; returns the reply's status, or its reason when
    // refused.
    std::string join(PhoenixSocket& socket, const QString& topic) {
        const std::string ref = std::to_string(++m_ref);
        const Json bindings = Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "profiles"}, {"filter", "id=eq." + userId}}});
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
    EXPECT_EQ(join(first, QStringLiteral("realtime:d")), "Too many channels on this connection");
    EXPECT_EQ(join(first, QStringLiteral("realtime:a")), "ok") << "joining a channel again replaces it";

    EXPECT_EQ(join(second, QStringLiteral("realtime:e")), "ok");
    EXPECT_EQ(join(second, QStringLiteral("realtime:f")), "Too many channels for this user");

    const std::string ref = "leave";
    first.send(ref, ref, QStringLiteral("realtime:b"), "phx_leave", Json::object());
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !first.find("phx_reply", ref).is_null(); }));
    EXPECT_EQ(join(second, QStringLiteral("realtime:f")), "ok");
}

}  // namespace
