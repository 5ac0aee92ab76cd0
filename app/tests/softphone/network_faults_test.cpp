#include "fault_relay.h"
#include "softphone_fixture.h"

#include "engine/event_channel.h"
#include "platform/connectivity_client.h"
#include "shared/providers/connectivity_client_provider.h"
#include "testing/await.h"

#include <QCborArray>

namespace zelmo::testing {
namespace {

using namespace std::chrono_literals;
using ringlane::CallState;
using std::chrono::milliseconds;

// The softphone on a link that fails: the real controller and telephony client reach the signalling
// stand-in through a fault-injecting relay, and the connectivity plug-in is played on its channel.
class NetworkFaults : public SoftphoneFixture {
protected:
    void SetUp() override {
        SoftphoneFixture::SetUp();
        relay = std::make_unique<FaultRelay>(server.port());  // the stand-in listens from here on
        ASSERT_TRUE(relay->listen());
        signallingPort = relay->port();
        connectivityEvents.setStreamHandler([this](const QCborValue&, std::shared_ptr<engine::EventSink> sink) {
            connectivitySink = std::move(sink);
            connectivitySink->success(QCborArray{QStringLiteral("ethernet")});
        });
        extraOverrides.push_back(state::overrideWithValue(connectivityClientProvider, &connectivity));
        start(agent(AgentPresence::away));
        shown = container->listen(softphoneControllerProvider, [this](const SoftphoneState& next) {
            const std::optional<CallState> now = next.call() ? std::optional(next.call()->state()) : std::nullopt;
            if (now && now != lastShown) {
                callStates.push_back(*now);
            }
            lastShown = now;
        });
        connectReady();
        ASSERT_TRUE(waitFor([&] { return connectivitySink != nullptr; }));
        settle();
    }

    // Moves the clock a second at a time until `done` holds; gives the time it took, or none.
    std::optional<milliseconds> advanceUntil(const std::function<bool()>& done, milliseconds limit) {
        milliseconds spent{0};
        while (!done()) {
            if (spent >= limit) {
                return std::nullopt;
            }
            advance(1s);
            spent += 1s;
        }
        return spent;
    }
    bool registered() { return state().status() == SoftphoneStatus::registered; }
    bool reconnecting() { return state().status() == SoftphoneStatus::reconnecting; }
    bool callIn(CallState wanted) { return state().call() && state().call()->state() == wanted; }

    // An answered outgoing call whose media is connected.
    QString liveCall() {
        const QString callId = dial(QStringLiteral("+12125550101"));
        EXPECT_TRUE(waitFor([&] { return state().call() && state().call()->answeredAt().has_value(); }));
        const QString connection = QStringLiteral("pc-%1").arg(webRtcPlugin.countOf(QStringLiteral("createPeerConnection")));
        EXPECT_TRUE(webRtcPlugin.emitState(connection, QStringLiteral("iceConnectionState"), QStringLiteral("connected")));
        EXPECT_TRUE(waitFor([&] { return callIn(CallState::active); }));
        callStates.clear();
        return callId;
    }
    void linkEvent(const QStringList& kinds) {
        connectivitySink->success(QCborArray::fromStringList(kinds));
        settle();
    }

    std::unique_ptr<FaultRelay> relay;
    engine::EventChannel connectivityEvents{platform, QStringLiteral("zelmo/connectivity/events")};
    std::shared_ptr<engine::EventSink> connectivitySink;
    ConnectivityClient connectivity{app};
    state::ProviderSubscription shown;
    // The call states shown, each change once.
    std::vector<CallState> callStates;
    std::optional<CallState> lastShown;
};

TEST_F(NetworkFaults, BlackHoledIdleLinkIsFoundDeadRegisteredAgainAndRingsAfter) {
    // A link that answers is never taken for dead, however long it stays quiet otherwise.
    advance(60s);
    EXPECT_TRUE(registered());
    EXPECT_EQ(relay->acceptedConnections(), 1);

    relay->setMode(FaultRelay::Mode::blackHole);
    const auto detected = advanceUntil([&] { return reconnecting(); }, 40s);
    ASSERT_TRUE(detected) << "a silent link was never found dead";
    EXPECT_LE(*detected, 21s);
    EXPECT_GE(*detected, 19s);

    relay->setMode(FaultRelay::Mode::pass);
    ASSERT_TRUE(advanceUntil([&] { return registered(); }, 5s));
    EXPECT_EQ(server.loginCount(), 2);
    EXPECT_EQ(server.loginSessionIds().value(0), server.loginSessionIds().value(1));

    const QString caller = QStringLiteral("+12125550108");
    ring(caller);
    ASSERT_TRUE(state().incoming());
    EXPECT_EQ(state().incoming()->fromNumber, caller);
}

// Only the signalling goes: the media keeps flowing, so once the client is registered again the call
// is whole, and its far end can still hang up through the new connection.
TEST_F(NetworkFaults, CallSurvivesALinkLostAndBackWithinItsTimeOut) {
    const QString callId = liveCall();
    const QString clientCallId = state().call()->clientCallId();
    relay->setMode(FaultRelay::Mode::blackHole);
    ASSERT_TRUE(advanceUntil([&] { return reconnecting() && callIn(CallState::reconnecting); }, 25s));
    EXPECT_TRUE(state().hasCall());
    advance(10s);
    relay->setMode(FaultRelay::Mode::pass);
    ASSERT_TRUE(advanceUntil([&] { return registered() && callIn(CallState::active); }, 15s));
    EXPECT_EQ(state().call()->clientCallId(), clientCallId);
    EXPECT_EQ(callStates.front(), CallState::reconnecting);
    EXPECT_EQ(callStates.back(), CallState::active);
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 0);
    EXPECT_FALSE(server.calls().at(callId).ended);

    // The time-out of the loss does nothing to the recovered call.
    advance(70s);
    EXPECT_TRUE(callIn(CallState::active));
    server.hangUp(callId);
    ASSERT_TRUE(waitFor([&] { return !state().hasCall(); }));
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
}

TEST_F(NetworkFaults, CallEndsAfterItsTimeOutWhenTheLinkNeverComesBack) {
    liveCall();
    relay->setMode(FaultRelay::Mode::blackHole);
    ASSERT_TRUE(advanceUntil([&] { return callIn(CallState::reconnecting); }, 25s));
    // The reconnection keeps trying while the call waits; the call's own 60-second time-out ends it.
    relay->setMode(FaultRelay::Mode::reset);
    const auto ended = advanceUntil([&] { return !state().hasCall(); }, 70s);
    ASSERT_TRUE(ended);
    EXPECT_GE(*ended, 59s);
    ASSERT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
    EXPECT_TRUE(repository->requestsTo(QStringLiteral("forceHangup"))[0].body.contains("answered_at"));
    EXPECT_EQ(presence->written, (std::vector<AgentPresence>{AgentPresence::busy, AgentPresence::away}));
    // With no call waiting any more the client gives up, and the softphone says so and retries.
    ASSERT_TRUE(advanceUntil([&] { return state().status() == SoftphoneStatus::failed; }, 30s));
    relay->setMode(FaultRelay::Mode::pass);
    ASSERT_TRUE(advanceUntil([&] { return registered(); }, 20s));
}

TEST_F(NetworkFaults, ConnectivityEventsDropAndRecoverTheCall) {
    liveCall();
    linkEvent({QStringLiteral("none")});
    EXPECT_TRUE(reconnecting());
    EXPECT_TRUE(callIn(CallState::reconnecting));
    EXPECT_TRUE(state().hasCall());
    // A cable coming back is a return like Wi-Fi: the client reconnects a second later.
    linkEvent({QStringLiteral("ethernet")});
    ASSERT_TRUE(advanceUntil([&] { return registered() && callIn(CallState::active); }, 5s));
    EXPECT_EQ(server.loginCount(), 2);
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 0);

    // Lost and never back: the call ends when its time-out runs out. (Changes within 3 s of a
    // reconnection start are only remembered.)
    advance(3s);
    linkEvent({QStringLiteral("none")});
    ASSERT_TRUE(callIn(CallState::reconnecting));
    advance(59s);
    EXPECT_TRUE(state().hasCall());
    advance(1s);
    EXPECT_FALSE(state().hasCall());
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
}

// The token runs out during a long call (its refresh waits for the call to end), then the link drops
// and the reconnection offers the old token, which is refused. A fresh token is minted and the same
// session logs in on it, so the call carries on; only a fresh token refused as well is a rejected
// credential, and that is not retried.
TEST_F(NetworkFaults, TokenThatRanOutDuringACallIsRenewedBeforeTheCredentialIsBlamed) {
    liveCall();
    const QString clientCallId = state().call()->clientCallId();
    server.acceptToken(repository->credentials.token, clock.now().addSecs(60));
    repository->credentials.token = QStringLiteral("token-2");
    server.acceptToken(QStringLiteral("token-2"));
    advance(61s);
    EXPECT_TRUE(callIn(CallState::active));

    linkEvent({QStringLiteral("none")});
    EXPECT_TRUE(callIn(CallState::reconnecting));
    linkEvent({QStringLiteral("ethernet")});
    ASSERT_TRUE(advanceUntil([&] { return registered() && callIn(CallState::active); }, 5s))
        << state().status().label().toStdString() << ": " << state().errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), 2);
    EXPECT_EQ(server.loginCount(), 3) << "the first, the refused old token, the fresh one";
    EXPECT_EQ(server.loginSessionIds().value(0), server.loginSessionIds().value(2));
    EXPECT_EQ(state().call()->clientCallId(), clientCallId);
    EXPECT_FALSE(state().errorMessage());
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 0);

    server.acceptToken(QStringLiteral("token-2"), clock.now());
    repository->credentials.token = QStringLiteral("not-minted");
    advance(3s);
    linkEvent({QStringLiteral("none")});
    linkEvent({QStringLiteral("ethernet")});
    ASSERT_TRUE(advanceUntil([&] { return state().status() == SoftphoneStatus::failed; }, 5s));
    EXPECT_EQ(state().errorMessage(),
              QStringLiteral("The softphone credential was rejected. Ask a super admin to re-provision it."));
    EXPECT_FALSE(state().hasCall());
    advance(10s);
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), 3);
    EXPECT_EQ(state().status(), SoftphoneStatus::failed);
}

}  // namespace
}  // namespace zelmo::testing
