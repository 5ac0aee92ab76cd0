#include "client_fixture.h"
#include "fake_media_peer.h"

namespace zelmo::ringlane::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// An answered call on a registered client, and the network under it coming and going.
class NetworkRecovery : public ClientFixture {
protected:
    void startCall(std::optional<qint64> reconnectionTimeout = std::nullopt) {
        client->setMediaPeerFactory([](TxSocket&, const MediaPeerSettings&) { return std::make_unique<FakeMediaPeer>(); });
        TokenConfig config = tokenConfig();
        config.reconnectionTimeout = reconnectionTimeout;
        client->connectWithToken(config);
        ASSERT_TRUE(waitForReady());
        call = answeredCall();
    }
    std::shared_ptr<Call> answeredCall() {
        auto placed = client->newInvite(QStringLiteral("Agent"), QStringLiteral("+15550100"),
                                        QStringLiteral("+15550199"), QStringLiteral("{}"), AudioConstraints{});
        // The fake peer sends no invite: the far end "answers" a call it was never offered.
        server.sendRequest(QStringLiteral("telnyx_rtc.answer"),
                           Json{{"callID", placed->callId->toStdString()}, {"sdp", "v=0"}});
        EXPECT_TRUE(waitFor([&] { return placed->callState == CallState::active; }));
        return placed;
    }

    std::shared_ptr<Call> call;
};

TEST_F(NetworkRecovery, LostNetworkDropsTheCallAndItsReturnReconnects) {
    startCall();
    client->onConnectivityChanged({QStringLiteral("wifi")});  // only the baseline
    EXPECT_EQ(call->callState, CallState::active);
    client->onConnectivityChanged({QStringLiteral("none")});
    EXPECT_EQ(call->callState, CallState::dropped);
    EXPECT_EQ(networkReasonOf(CallState::dropped), NetworkReason::networkLost);
    client->onConnectivityChanged({QStringLiteral("ethernet"), QStringLiteral("wifi")});
    EXPECT_EQ(call->callState, CallState::reconnecting);
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::reconnecting);

    // Within three seconds of a reconnection start, changes are remembered but not acted upon.
    client->onConnectivityChanged({QStringLiteral("none")});
    EXPECT_EQ(call->callState, CallState::reconnecting);
    advance(seconds(1));
    ASSERT_TRUE(waitForSent("login", 2));
    EXPECT_EQ(server.loginSessionIds().value(1), client->sessionId());

    // The time-out started before the reconnection belongs to the old connection.
    advance(seconds(60));
    EXPECT_EQ(call->callState, CallState::reconnecting);
}

TEST_F(NetworkRecovery, CallIsEndedWhenTheNetworkDoesNotComeBack) {
    startCall(15000);
    auto recovered = answeredCall();
    client->onConnectivityChanged({QStringLiteral("wifi")});
    client->onConnectivityChanged({QStringLiteral("none")});
    client->onConnectivityChanged({QStringLiteral("none")});  // the same set again changes nothing
    EXPECT_EQ(recovered->callState, CallState::dropped);
    client->onCallStateChangedToActive(recovered->callId);  // its media came back on its own
    advance(milliseconds(14999));
    EXPECT_EQ(call->callState, CallState::dropped);
    advance(milliseconds(1));
    EXPECT_EQ(call->callState, CallState::done);
    EXPECT_EQ(recovered->callState, CallState::dropped);
    EXPECT_EQ(client->getCallOrNull(*call->callId), nullptr);
    ASSERT_TRUE(waitForSent("telnyx_rtc.bye", 1));
    EXPECT_EQ(server.receivedWithMethod(QStringLiteral("telnyx_rtc.bye"))[0]["params"]["cause"], "NORMAL_CLEARING");
}

// A socket that vanishes mid-call is a network loss; when the server stays away the client gives
// up after three attempts and says so instead of still looking registered.
TEST_F(NetworkRecovery, UncleanCloseDropsTheCallAndGivesUpLoudly) {
    startCall();
    server.stopListening();
    server.dropConnection();
    ASSERT_TRUE(waitForReconnecting());
    EXPECT_EQ(call->callState, CallState::dropped);

    for (const seconds wait : {seconds(1), seconds(1), seconds(2)}) {
        const int closes = logLinesContaining(QStringLiteral("Socket closed"));
        EXPECT_TRUE(errors.empty());
        advance(wait);
        ASSERT_TRUE(waitFor([&] { return logLinesContaining(QStringLiteral("Socket closed")) > closes; }));
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (TelnyxSocketError{-32004, QStringLiteral("Maximum reconnection attempts reached")}));
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::disconnected);
    advance(seconds(10));
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace zelmo::ringlane::testing
