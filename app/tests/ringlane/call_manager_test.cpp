/*
 * Checks how the call manager keeps track of the current call, the held calls and the active calls
 * while their states change. Calls are built directly in a given state with a fake media peer and
 * registered with both the client and its manager. Key presses, hang-ups and far-end byes then
 * move them between states, and the manager's lists are read straight afterwards. Nothing has to
 * be waited for, as these effects are in place when the triggering call returns.
 */
#include "fake_media_peer.h"

#include "base/manual_clock.h"
#include "ringlane/telnyx_client.h"

#include <gtest/gtest.h>

namespace zelmo::ringlane::testing {
namespace {

// Calls of a client that never connects: frames go nowhere, the bookkeeping is what is checked.
class CallManagerTest : public ::testing::Test {
protected:
    CallManagerTest() {
        client.onSocketMessageReceived = [this](const TelnyxMessage& message) { events.push_back(message); };
    }

    std::shared_ptr<Call> registeredCall(const QString& id, CallState state) {
        auto call = std::make_shared<Call>(client, client.socket(), client.sessionId());
        call->callId = id;
        call->peer = std::make_unique<FakeMediaPeer>();
        call->callHandler.changeState(state);
        client.updateCall(call);
        manager().registerCall(call);
        return call;
    }
    // The cast is unchecked, so this is only for calls whose peer is a FakeMediaPeer, as
    // registeredCall makes them.
    static FakeMediaPeer& peerOf(const Call& call) { return static_cast<FakeMediaPeer&>(*call.peer); }
    CallManager& manager() { return client.callManager(); }
    // A second call accepted while `first` is current, the way a push answer takes a new call.
    std::shared_ptr<Call> acceptWhileOnCall(const std::shared_ptr<Call>& first) {
        manager().setCurrentCall(first);
        auto second = registeredCall(QStringLiteral("c-2"), CallState::ringing);
        // The manager gets the accept step as a callback and returns the accepted call. The step
        // captures locals by reference, which works because it has run by the time
        // holdCurrentAndAcceptIncoming returns.
        return manager().holdCurrentAndAcceptIncoming(QStringLiteral("c-2"), [&](const QString& id) {
            EXPECT_EQ(id, QStringLiteral("c-2"));
            second->callHandler.changeState(CallState::connecting);
            return second;
        });
    }

    ManualClock clock;
    // The client is constructed with the clock, so the clock has to be declared before it.
    TelnyxClient client{TxServerConfiguration::production(), clock};
    std::vector<TelnyxMessage> events;
};

TEST_F(CallManagerTest, AcceptingWhileOnACallHoldsTheFirstAndLocalHangUpBringsItBack) {
    auto first = registeredCall(QStringLiteral("c-1"), CallState::active);
    auto second = acceptWhileOnCall(first);

    EXPECT_EQ(first->callState, CallState::held);
    EXPECT_TRUE(first->onHold());
    ASSERT_EQ(manager().heldCalls().size(), 1u);
    EXPECT_EQ(manager().heldCalls()[0], first);
    EXPECT_EQ(manager().currentCall(), second);

    // Ending the current call does more than close it: the call leaves the client's registry, and
    // the one held for it goes back to active and becomes current again without a further key
    // press.
    second->endCall();
    EXPECT_EQ(second->callState, CallState::done);
    EXPECT_EQ(peerOf(*second).closedSessions, 1);
    EXPECT_EQ(client.getCallOrNull(QStringLiteral("c-2")), nullptr);
    EXPECT_EQ(first->callState, CallState::active);
    EXPECT_FALSE(first->onHold());
    EXPECT_TRUE(manager().heldCalls().empty());
    EXPECT_EQ(manager().currentCall(), first);

    // The application hears of the hang-up as a bare bye.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].socketMethod, QStringLiteral("telnyx_rtc.bye"));
    EXPECT_EQ(events[0].message.method, QStringLiteral("telnyx_rtc.bye"));
    EXPECT_FALSE(events[0].message.inviteParams);
}

TEST_F(CallManagerTest, FarEndByeOfCurrentUnholdsTheLastHeldAndOfAHeldCallLeavesCurrentAlone) {
    auto first = registeredCall(QStringLiteral("c-1"), CallState::active);
    auto second = acceptWhileOnCall(first);
    manager().onByeReceived(QStringLiteral("c-2"));
    EXPECT_EQ(manager().currentCall(), first);
    EXPECT_EQ(first->callState, CallState::active);
    EXPECT_TRUE(manager().heldCalls().empty());

    // This call never becomes current: it is registered and then put on hold while c-1 stays the
    // current call. Its bye must therefore only shorten the held list, with no unhold and no
    // change of current call.
    auto third = registeredCall(QStringLiteral("c-3"), CallState::active);
    third->onHoldUnholdPressed();
    ASSERT_EQ(manager().heldCalls().size(), 1u);
    manager().onByeReceived(QStringLiteral("c-3"));
    EXPECT_TRUE(manager().heldCalls().empty());
    EXPECT_EQ(manager().currentCall(), first);
    EXPECT_EQ(first->callState, CallState::active);
}

TEST_F(CallManagerTest, FollowsACallOnceAndStopsWhenTheApplicationTakesTheCallback) {
    int applicationCallbacks = 0;
    auto call = std::make_shared<Call>(client, client.socket(), client.sessionId());
    call->callId = QStringLiteral("c-1");
    call->callHandler.onCallStateChanged = [&](CallState) { ++applicationCallbacks; };
    manager().registerCall(call);
    // The manager listens by hooking into the state callback while still passing changes on to the
    // application's one. Were the second registration to hook in again, one key press would
    // publish the held list twice instead of once.
    manager().registerCall(call);
    int heldPublications = 0;
    manager().onHeldCallsChanged = [&](const std::vector<std::shared_ptr<Call>>&) { ++heldPublications; };

    call->onHoldUnholdPressed();
    EXPECT_EQ(applicationCallbacks, 1);
    EXPECT_EQ(heldPublications, 1);
    EXPECT_EQ(manager().heldCalls().size(), 1u);
    call->onHoldUnholdPressed();
    EXPECT_TRUE(manager().heldCalls().empty());

    // Assigning a new callback replaces the manager's hook along with the old one. The call itself
    // still goes on hold, but the manager no longer hears of it and its held list stays empty.
    call->callHandler.onCallStateChanged = [](CallState) {};
    call->onHoldUnholdPressed();
    EXPECT_EQ(call->callState, CallState::held);
    EXPECT_TRUE(manager().heldCalls().empty());
}

TEST_F(CallManagerTest, ActiveCallsAreThoseWithMediaUpOrBeingRecovered) {
    const std::vector<std::pair<QString, CallState>> states{
        {"active", CallState::active},   {"dropped", CallState::dropped}, {"reconnecting", CallState::reconnecting},
        {"held", CallState::held},       {"ringing", CallState::ringing}, {"connecting", CallState::connecting}};
    for (const auto& [id, state] : states) {
        registeredCall(id, state);
    }
    QStringList ids;
    for (const auto& [id, call] : client.activeCalls()) {
        ids << id;
    }
    // A held call does not count as active, and neither does one that is still ringing or
    // connecting. The expected ids are in both registration and alphabetical order.
    EXPECT_EQ(ids, (QStringList{"active", "dropped", "reconnecting"}));
}

TEST_F(CallManagerTest, MuteSpeakerAndRemoteDescriptionGoToThePeer) {
    auto call = registeredCall(QStringLiteral("c-1"), CallState::active);
    call->onMuteUnmutePressed();
    call->enableSpeakerPhone();
    call->onRemoteSessionReceived(QStringLiteral("v=0"));
    // Without a description nothing is passed on, so the peer ends up with one remote SDP and not
    // with a second, empty one.
    call->onRemoteSessionReceived(std::nullopt);
    EXPECT_EQ(peerOf(*call).muteToggles, 1);
    EXPECT_TRUE(peerOf(*call).speakerPhone);
    EXPECT_TRUE(call->speakerPhoneEnabled());
    EXPECT_EQ(peerOf(*call).remoteSdps, QStringList{"v=0"});
}

}  // namespace
}  // namespace zelmo::ringlane::testing
