#include "../softphone/fault_relay.h"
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
    // A cable coming back is a return as much as Wi-Fi.
    client->onConnectivityChanged({QStringLiteral("ethernet")});
    EXPECT_EQ(call->callState, CallState::reconnecting);
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::reconnecting);

    // Within three seconds of a reconnection start, changes are remembered but not acted upon.
    client->onConnectivityChanged({QStringLiteral("none")});
    EXPECT_EQ(call->callState, CallState::reconnecting);
    advance(seconds(1));
    ASSERT_TRUE(waitForSent("login", 2));
    EXPECT_EQ(server.loginSessionIds().value(1), client->sessionId());

    // Registered again, but this call's media never came back: its time-out ends it all the same.
    advance(seconds(58));
    EXPECT_EQ(call->callState, CallState::reconnecting);
    advance(seconds(1));
    EXPECT_EQ(call->callState, CallState::done);
}

// A link that comes back and goes again every twenty seconds, while the call's media never returns:
// each return opens and registers a new socket, yet the call ends 60 s after its first loss.
TEST_F(NetworkRecovery, FlappingLinkEndsTheCallOnTheTimeOfItsFirstLoss) {
    startCall();
    client->onConnectivityChanged({QStringLiteral("wifi")});
    client->onConnectivityChanged({QStringLiteral("none")});
    ASSERT_EQ(call->callState, CallState::dropped);
    for (int logins = 2; logins <= 3; ++logins) {
        advance(seconds(4));
        client->onConnectivityChanged({QStringLiteral("wifi")});
        advance(seconds(2));
        ASSERT_TRUE(waitForSent("login", logins));
        EXPECT_EQ(call->callState, CallState::reconnecting);
        advance(seconds(14));
        client->onConnectivityChanged({QStringLiteral("none")});
        EXPECT_EQ(call->callState, CallState::dropped);
    }
    advance(seconds(19));
    EXPECT_EQ(call->callState, CallState::dropped);
    advance(seconds(1));
    EXPECT_EQ(call->callState, CallState::done);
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

// A socket that vanishes mid-call is a network loss. While the call waits for the link the client
// keeps trying, at most two seconds apart; once the call's time-out has ended it, the client gives
// up after three failed attempts and says so instead of still looking registered.
TEST_F(NetworkRecovery, UncleanCloseDropsTheCallRetriesWhileItWaitsThenGivesUpLoudly) {
    startCall();
    server.stopListening();
    server.dropConnection();
    ASSERT_TRUE(waitForReconnecting());
    EXPECT_EQ(call->callState, CallState::dropped);

    for (const seconds wait : {seconds(1), seconds(1), seconds(2), seconds(2), seconds(2)}) {
        const int closes = logLinesContaining(QStringLiteral("Socket closed"));
        advance(wait);
        ASSERT_TRUE(waitFor([&] { return logLinesContaining(QStringLiteral("Socket closed")) > closes; }));
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(call->callState, CallState::dropped);
    advance(seconds(52));
    EXPECT_EQ(call->callState, CallState::done);
    for (int second = 0; second < 10 && errors.empty(); ++second) {
        advance(seconds(1));
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (TelnyxSocketError{-32004, QStringLiteral("Maximum reconnection attempts reached")}));
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::disconnected);
    advance(seconds(10));
    EXPECT_EQ(errors.size(), 1u);
}

// A server that closes the socket with a handshake mid-call is a loss of the link like any other: the
// call waits for it, and the client registers again and offers the call back.
TEST_F(NetworkRecovery, CleanCloseByTheServerMidCallIsRecoveredLikeALostLink) {
    startCall();
    server.closeConnection(1001);
    ASSERT_TRUE(waitForReconnecting());
    EXPECT_EQ(call->callState, CallState::dropped);
    advance(seconds(1));
    ASSERT_TRUE(waitForSent("login", 2));
    ASSERT_TRUE(waitForReady(2));
    EXPECT_EQ(call->callState, CallState::reconnecting);
    EXPECT_TRUE(errors.empty());
}

// A link that stops answering without closing (a black hole) is found dead two keep-alive periods
// after the last thing heard, closed, and recovered like a lost network; an opening that hangs is
// given up after 10 s and tried again.
TEST_F(NetworkRecovery, SilentLinkIsFoundDeadAndAHangingOpenGivenUp) {
    zelmo::testing::FaultRelay relay(server.port());
    ASSERT_TRUE(relay.listen());
    TxServerConfiguration relayed = serverConfiguration();
    relayed.port = relay.port();
    client = std::make_unique<TelnyxClient>(relayed, clock);
    client->onSocketMessageReceived = [this](const TelnyxMessage& message) { events.push_back(message); };
    client->onSocketErrorReceived = [this](const TelnyxSocketError& error) { errors.push_back(error); };
    client->setMediaPeerFactory([](TxSocket&, const MediaPeerSettings&) { return std::make_unique<FakeMediaPeer>(); });
    connect();
    ASSERT_TRUE(waitForReady());
    call = answeredCall();

    relay.setMode(zelmo::testing::FaultRelay::Mode::blackHole);
    advance(seconds(19));
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::clientReady);
    EXPECT_EQ(call->callState, CallState::active);
    advance(seconds(1));
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::reconnecting);
    EXPECT_EQ(call->callState, CallState::dropped);

    // The next try opens through the black hole and hangs: given up after 10 s, tried again.
    advance(seconds(1));
    ASSERT_TRUE(waitFor([&] { return relay.acceptedConnections() == 2; }));
    advance(seconds(10));
    EXPECT_EQ(logLinesContaining(QStringLiteral("Socket closed with code 500")), 1);
    relay.setMode(zelmo::testing::FaultRelay::Mode::pass);
    advance(seconds(1));
    ASSERT_TRUE(waitForReady(2));
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::clientReady);
    EXPECT_EQ(call->callState, CallState::reconnecting);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace zelmo::ringlane::testing
