/*
 * Checks how a call and its real peer react to connection events and requests, with a fake plug-in
 * that logs what it is asked. The tests place a call, push events or move the manual clock, and
 * then compare the log, the call's state or the messages that reached the sink. Several clear the
 * log between steps, so that their counts cover one step only.
 */
#include "peer_fixture.h"

#include "ringlane/peer/media_peer_factory.h"
#include "testing/await.h"
#include "testing/event_loop.h"

using namespace zelmo;
using namespace zelmo::ringlane;
using namespace zelmo::ringlane::testing;
using zelmo::testing::FakeWebRtcPlugin;

namespace {

// Calls placed through the client, each with a real peer made by the factory.
class PeerCallTest : public PeerFixture {
protected:
    // Returns once the peer has asked for its offer and the queues have drained, so its connection
    // exists and can be sent events. The wait looks at the whole log: to place a second call in
    // one test, clear the log first, or the earlier offer ends the wait at once.
    std::shared_ptr<Call> placeCall() {
        client->setMediaPeerFactory(makeMediaPeerFactory(webRtc, *client, clock));
        std::shared_ptr<Call> call = client->newInvite(QStringLiteral("Agent"), QStringLiteral("+15550100"),
                                                       QStringLiteral("+15550199"), QStringLiteral("{}"), AudioConstraints{});
        EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return plugin.countOf(QStringLiteral("createOffer")) > 0; }, 3000));
        zelmo::testing::drainEvents();
        return call;
    }
    // Casting to a reference throws if the call's peer is of another type, so a wrong factory
    // shows up here and not as a null pointer later.
    static Peer& peerOf(const Call& call) { return dynamic_cast<Peer&>(*call.peer); }
    std::vector<bool> enabledFlagsSent() const {
        std::vector<bool> flags;
        for (const auto& call : plugin.callsTo(QStringLiteral("mediaStreamTrackSetEnabled"))) {
            flags.push_back(call.arguments.value(QStringLiteral("enabled")).toBool());
        }
        return flags;
    }
};

// The speakerphone is switched 100 ms after the connection is up, and only if the call asked for
// it. "failed" with the speakerphone on shows that the wish alone switches nothing.
TEST_F(PeerCallTest, IceConnectionStatesDriveTheCall) {
    struct Case {
        const char* state;
        bool speakerPhone;
        CallState expected;
        int speakerPhoneSwitches;
    };
    const Case cases[] = {
        {"connected", false, CallState::active, 0},
        {"connected", true, CallState::active, 1},
        {"failed", true, CallState::newCall, 0},
        {"disconnected", false, CallState::newCall, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + (c.speakerPhone ? " with speakerphone" : ""));
        // Must come before placeCall, whose wait would otherwise end on the previous round's
        // createOffer.
        plugin.calls.clear();
        const std::shared_ptr<Call> call = placeCall();
        call->setSpeakerPhoneEnabled(c.speakerPhone);
        std::vector<CallState> states;
        // Set after placing the call, so the list holds only what the emitted state brings about:
        // one change for "connected", none for the others.
        call->callHandler.onCallStateChanged = [&](CallState state) { states.push_back(state); };

        ASSERT_TRUE(plugin.emitState(connectionId(peerOf(*call)), QStringLiteral("iceConnectionState"),
                                     QString::fromLatin1(c.state)));
        EXPECT_EQ(call->callState, c.expected);
        EXPECT_EQ(states.size(), c.expected == CallState::active ? 1u : 0u);
        // Stops 1 ms short of the delay: at 99 ms nothing may have been sent, and the next step to
        // 100 ms must trigger the switch. An immediate switch would fail the first count.
        advance(std::chrono::milliseconds(99));
        EXPECT_EQ(plugin.countOf(QStringLiteral("setSpeakerphoneOn")), 0);
        advance(std::chrono::milliseconds(1));
        EXPECT_EQ(plugin.countOf(QStringLiteral("setSpeakerphoneOn")), c.speakerPhoneSwitches);
        call->endCall();
    }
}

TEST_F(PeerCallTest, PeerConnectionConnectedAlsoMakesTheCallActive) {
    const std::shared_ptr<Call> call = placeCall();
    // Either of the two state events is enough to make the call active; here no ICE state is sent
    // at all.
    ASSERT_TRUE(plugin.emitState(connectionId(peerOf(*call)), QStringLiteral("connectionState"), QStringLiteral("connected")));
    EXPECT_EQ(call->callState, CallState::active);
}

TEST_F(PeerCallTest, MicrophoneSwitchesActOnTheFirstLocalAudioTrack) {
    const std::shared_ptr<Call> call = placeCall();
    Peer& peer = peerOf(*call);
    // The first press mutes and sends false, the second unmutes and sends true, so the track must
    // end up enabled.
    call->onMuteUnmutePressed();
    call->onMuteUnmutePressed();
    zelmo::testing::drainEvents();
    EXPECT_EQ(enabledFlagsSent(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(peer.localStream()->audioTracks().front()->enabled());
    const QCborMap first = plugin.callsTo(QStringLiteral("mediaStreamTrackSetEnabled")).front().arguments;
    EXPECT_EQ(first.value(QStringLiteral("trackId")).toString(), QStringLiteral("mic-1"));

    // Without a microphone stream nothing is asked of the engine.
    const std::unique_ptr<Peer> idle = makePeer(settings(true));
    idle->muteUnmuteMic();
    idle->setMuteState();
    idle->enableSpeakerPhone();
    zelmo::testing::drainEvents();
    // Still the two from the presses above, so the idle peer added none.
    EXPECT_EQ(plugin.countOf(QStringLiteral("mediaStreamTrackSetEnabled")), 2);
    EXPECT_EQ(plugin.countOf(QStringLiteral("setSpeakerphoneOn")), 0);
}

// The debug stream samples statistics every 100 ms once it runs; after the session closed nothing
// may reach the disposed connection, not even the final poll of the call's own end.
TEST_F(PeerCallTest, ClosedSessionNeverAsksTheDisposedConnectionAgain) {
    const std::shared_ptr<Call> call = placeCall();
    // The test keeps its own shares of the peer and the connection, so both can still be called
    // after the session has closed.
    const std::shared_ptr<MediaPeer> peer = call->peer;
    const std::shared_ptr<RtcPeerConnection> connection = peer->peerConnection();
    // Long enough on the manual clock for sampling to have begun; without any polls, the later
    // check that they stop would prove nothing.
    advance(std::chrono::milliseconds(2500));
    ASSERT_GT(plugin.countOf(QStringLiteral("getStats")), 0) << "the statistics run while the call is up";

    peer->closeSession();
    // Closing goes on after closeSession returns. Dispose is the step waited for, and the close,
    // the track's stop and the stream's disposal must have been logged by then, once each.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return plugin.countOf(QStringLiteral("disposePeerConnection")) == 1; }, 3000));
    EXPECT_EQ(plugin.countOf(QStringLiteral("closePeerConnection")), 1);
    EXPECT_EQ(plugin.countOf(QStringLiteral("mediaStreamTrackStop")), 1);
    EXPECT_EQ(plugin.countOf(QStringLiteral("mediaStreamDispose")), 1);
    // The baseline: from here on the count may not grow.
    const int polls = plugin.countOf(QStringLiteral("getStats"));

    // Four things follow that could reach the disposed connection: the end of the call, ten
    // seconds of timers, a direct read of the statistics and a second close.
    call->callHandler.changeState(CallState::done);
    advance(std::chrono::milliseconds(10000));
    // A read after the close gives an empty report instead of an error, and does not reach the
    // plug-in.
    EXPECT_TRUE(zelmo::testing::await(connection->getStats()).empty());
    peer->closeSession();
    zelmo::testing::drainEvents();

    EXPECT_EQ(plugin.countOf(QStringLiteral("getStats")), polls);
    EXPECT_EQ(plugin.countOf(QStringLiteral("disposePeerConnection")), 1);
    // The fake refuses calls on a disposed connection with this code, so a stray call whose error
    // was merely logged would be found here.
    EXPECT_EQ(logLinesContaining(QStringLiteral("no_connection")), 0);
}

TEST_F(PeerCallTest, MediaUpdateAnswerIsAppliedOnlyWhenItIsOne) {
    const std::shared_ptr<Call> call = placeCall();
    struct Case {
        const char* name;
        QString action;
        QString sdp;
        int applied;
    };
    // The first two cases each break one condition: a good description under the wrong action,
    // then the right action without a description. Only the third meets both.
    const Case cases[] = {
        {"another action", QStringLiteral("hold"), FakeWebRtcPlugin::kAnswerSdp, 0},
        {"empty description", QStringLiteral("updateMedia"), QString(), 0},
        {"media update", QStringLiteral("updateMedia"), FakeWebRtcPlugin::kAnswerSdp, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.calls.clear();
        UpdateMediaResponse response;
        response.action = c.action;
        response.callID = *call->callId;
        response.sdp = c.sdp;
        // Awaited to its end, so an empty log afterwards means that nothing was applied, not that
        // it is still to come.
        zelmo::testing::await(call->peer->handleUpdateMediaResponse(response));
        const std::vector<FakeWebRtcPlugin::Call> applied = plugin.callsTo(QStringLiteral("setRemoteDescription"));
        ASSERT_EQ(static_cast<int>(applied.size()), c.applied);
        if (c.applied) {
            const QCborValue description = applied.front().arguments.value(QStringLiteral("description"));
            // The response has no type of its own; the peer must supply "answer" when it applies
            // the description.
            EXPECT_EQ(description[QStringLiteral("type")].toString(), QStringLiteral("answer"));
            EXPECT_EQ(description[QStringLiteral("sdp")].toString(), c.sdp);
        }
    }
}

TEST_F(PeerCallTest, IceRestartSendsItsOfferAsAMediaUpdateOnceGatheringSettles) {
    const std::shared_ptr<Call> call = placeCall();
    Peer& peer = peerOf(*call);
    // Drops the call's first offer, so that the one read below belongs to the restart.
    plugin.calls.clear();
    zelmo::testing::await(peer.startIceRenegotiation(*call->callId, peer.selfId()));
    const QCborMap offered = plugin.callsTo(QStringLiteral("createOffer")).front().arguments;
    EXPECT_TRUE(offered.value(QStringLiteral("constraints"))[QStringLiteral("mandatory")][QStringLiteral("IceRestart")].toBool());

    // The offer is not sent with the request: the peer first waits for candidates to stop coming.
    // None are emitted here, so 300 ms of manual time is enough to end that wait.
    advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(sink.waitFor(QStringLiteral("telnyx_rtc.modify")));
    const Json params = sink.withMethod(QStringLiteral("telnyx_rtc.modify")).front()["params"];
    EXPECT_EQ(params["action"], "updateMedia");
    // The session id in the message must be the peer's own, the same one the restart was asked
    // for.
    EXPECT_EQ(params["sessid"], peer.selfId().toStdString());
    EXPECT_EQ(params["dialogParams"]["callID"], call->callId->toStdString());
    EXPECT_EQ(QString::fromStdString(params["sdp"].get<std::string>()), FakeWebRtcPlugin::kOfferSdp);

    // A restart for another session changes nothing.
    plugin.calls.clear();
    zelmo::testing::await(peer.startIceRenegotiation(*call->callId, QStringLiteral("000000")));
    // The request's session id differs from the peer's, so it is dropped before an offer is made.
    EXPECT_EQ(plugin.countOf(QStringLiteral("createOffer")), 0);
}

TEST_F(PeerCallTest, TrickledCandidatesMarkTheFirstCandidateMilestonesOnce) {
    const std::shared_ptr<Call> call = placeCall();
    const QString pc = connectionId(peerOf(*call));
    // Reads the metrics afresh on each use, since a copy taken once would not show later
    // milestones.
    const auto milestones = [&] { return client->latencyTracker().getCurrentCallMetrics(*call->callId)->milestones; };

    // With the host candidate at time t, the first milestone is t and the second stays unset. The
    // relay at t + 40 sets the second to t + 40. The server-reflexive one at t + 80 changes
    // neither, as both are taken.
    ASSERT_TRUE(plugin.emitCandidate(pc, QStringLiteral("candidate:1 1 udp 2122260223 192.0.2.10 54400 typ host")));
    const qint64 first = milestones().at(QStringLiteral("first_ice_candidate"));
    EXPECT_FALSE(milestones().contains(QStringLiteral("first_srflx_relay_candidate")));

    advance(std::chrono::milliseconds(40));
    ASSERT_TRUE(plugin.emitCandidate(pc, QStringLiteral("candidate:3 1 udp 41885439 203.0.113.9 3478 typ relay")));
    // A later candidate must not move the first milestone.
    EXPECT_EQ(milestones().at(QStringLiteral("first_ice_candidate")), first);
    EXPECT_EQ(milestones().at(QStringLiteral("first_srflx_relay_candidate")), first + 40);
    advance(std::chrono::milliseconds(40));
    ASSERT_TRUE(plugin.emitCandidate(pc, QStringLiteral("candidate:2 1 udp 1686052607 198.51.100.7 54400 typ srflx")));
    // Relay and server-reflexive candidates share this milestone, so whichever comes first keeps
    // it.
    EXPECT_EQ(milestones().at(QStringLiteral("first_srflx_relay_candidate")), first + 40);
}

}  // namespace
