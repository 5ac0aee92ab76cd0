#include "media_call_fixture.h"

#include <algorithm>

namespace zelmo::ringlane::testing {
namespace {

// Levels as the stand-in decodes them: the played tone arrives near -11 dB, silence far below.
constexpr double kToneDb = -30.0;
// The gap up to kToneDb keeps borderline readings from passing: -45 dB counts neither as the tone
// nor as silence.
constexpr double kSilenceDb = -60.0;
// The stand-in's tone as the client's statistics report it (0..1); silence is 0.
constexpr double kHeardLevel = 0.05;

using AudioCalls = MediaCallFixture;

TEST_F(AudioCalls, OutgoingCallCarriesBothTonesAndMuteSilencesOnlyTheMicrophone) {
    auto call = placeCall();
    ASSERT_TRUE(waitForRemoteAudio(*call)) << "no far-end audio reached the client";
    ASSERT_TRUE(waitForState(*call, CallState::active));
    ASSERT_NE(standInMedia(*call), nullptr);

    EXPECT_TRUE(waitForStandInLevel(*call, true, kToneDb)) << "the stand-in did not hear the client's tone";
    EXPECT_GT(loudestInboundLevel(*call, 1000), kHeardLevel) << "the client did not hear the stand-in's tone";
    EXPECT_GT(loudestOnSpeaker(1000), kHeardLevel) << "nothing played on the speaker";

    // The same method mutes and unmutes, so the second press further down has to bring the tone
    // back.
    call->onMuteUnmutePressed();
    EXPECT_TRUE(waitForStandInLevel(*call, false, kSilenceDb)) << "muting left the microphone audible";
    // Reads again after the level has dropped, to catch a microphone that falls silent only
    // briefly. The reading is optional, so it is checked before it is used.
    const std::optional<double> muted = standInLevelDb(*call, 10);
    ASSERT_TRUE(muted);
    EXPECT_LT(*muted, kSilenceDb) << "the microphone came back while muted";
    EXPECT_GT(loudestInboundLevel(*call, 500), kHeardLevel) << "muting must not silence the far end";

    call->onMuteUnmutePressed();
    EXPECT_TRUE(waitForStandInLevel(*call, true, kToneDb)) << "unmuting did not bring the tone back";

    // Taken before the call ends, so the test can still watch this connection close afterwards.
    const auto connection = call->peer->peerConnection();
    call->endCall();
    EXPECT_EQ(call->callState, CallState::done);
    // A reference rather than a copy, so the waits below see what the server adds to the record
    // later.
    const telsim::SimCallRecord& record = server.calls().at(*call->callId);
    // The call is done at once on the client, but the bye still has to reach the server.
    ASSERT_TRUE(waitFor([&] { return record.clientBye.has_value(); }));
    EXPECT_EQ((*record.clientBye)["cause"], "NORMAL_CLEARING");
    EXPECT_TRUE(standInMedia(*call)->isClosed()) << "the bye did not end the stand-in's media";
    EXPECT_TRUE(waitFor([&] { return connection->isClosed(); })) << "the client kept its connection open";
}

TEST_F(AudioCalls, InboundCallIsAnsweredAndEndsWithTheFarEndsHangUp) {
    auto call = answerInboundCall();
    ASSERT_TRUE(call);
    // Copied up front because the id is still needed once the call is over.
    const QString callId = *call->callId;
    const telsim::SimCallRecord& record = server.calls().at(callId);
    const auto answers = server.receivedWithMethod(QStringLiteral("telnyx_rtc.answer"));
    // Exactly one answer is expected; a repeated one fails here too, and the check guards the
    // index below.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]["params"]["trickle"].get<bool>()) << "an invite is answered without trickle ICE";
    ASSERT_TRUE(waitForRemoteAudio(*call)) << "no far-end audio reached the client";
    ASSERT_TRUE(waitForState(*call, CallState::active));
    EXPECT_TRUE(waitForStandInLevel(*call, true, kToneDb)) << "the stand-in did not hear the client's tone";
    EXPECT_GT(loudestInboundLevel(*call, 1000), kHeardLevel) << "the client did not hear the stand-in's tone";

    const auto connection = call->peer->peerConnection();
    server.hangUp(callId);
    ASSERT_TRUE(waitForState(*call, CallState::done));
    // Both the ICE and the peer connection may report connected; each makes the call active.
    std::vector<CallState> changes = states;
    // std::unique merges neighbours only: active, active, done becomes active, done, while a
    // return to active after done would remain and fail the comparison.
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    EXPECT_EQ(changes, (std::vector<CallState>{CallState::active, CallState::done}));
    EXPECT_EQ(client->getCallOrNull(callId), nullptr);
    EXPECT_TRUE(waitFor([&] { return connection->isClosed(); })) << "the client kept its connection open";
    // That no bye was sent can only be judged after giving a late one time to arrive.
    settle(100);
    EXPECT_FALSE(record.clientBye) << "a call the far end ended needs no bye";
}

TEST_F(AudioCalls, HoldAndUnholdAreSignalledAndAudioCarriesOnAfterwards) {
    auto call = placeCall(AudioConstraints{});
    ASSERT_TRUE(waitForRemoteAudio(*call));
    ASSERT_TRUE(waitForState(*call, CallState::active));
    const telsim::SimCallRecord& record = server.calls().at(*call->callId);

    call->onHoldUnholdPressed();
    // The state changes as soon as the method returns, so it is checked without waiting; the
    // messages to the server are awaited below.
    EXPECT_EQ(call->callState, CallState::held);
    EXPECT_TRUE(client->activeCalls().empty()) << "a held call is not an active one";
    call->onHoldUnholdPressed();
    EXPECT_EQ(call->callState, CallState::active);
    // Waits for both messages, so their order can be checked by index.
    ASSERT_TRUE(waitFor([&] { return record.modifies.size() == 2; }));
    EXPECT_EQ(record.modifies[0]["action"], "hold");
    EXPECT_EQ(record.modifies[1]["action"], "unhold");
    for (const Json& modify : record.modifies) {
        EXPECT_EQ(modify["dialogParams"]["callID"], call->callId->toStdString());
        EXPECT_FALSE(modify.contains("sdp")) << "hold does not renegotiate the media";
    }

    // The audio is the stand-in's business while held; once un-held it flows both ways, here
    // through the microphone's echo cancellation, noise suppression and gain control.
    EXPECT_TRUE(waitForStandInLevel(*call, true, kToneDb)) << "the client's tone did not carry on";
    EXPECT_GT(loudestInboundLevel(*call, 1000), kHeardLevel) << "the stand-in's tone did not carry on";
}

TEST_F(AudioCalls, FarEndMediaVanishingLeavesTheCallToItsOwner) {
    auto call = placeCall();
    ASSERT_TRUE(waitForRemoteAudio(*call));
    ASSERT_TRUE(waitForState(*call, CallState::active));
    // Comparing this count at the end also catches a state that changed and then changed back.
    const std::size_t statesBefore = states.size();

    server.closeMedia(*call->callId);
    // Lets packets already on their way arrive, so they are part of the baseline count.
    settle(300);
    const Json received = inboundRtp(*call).value("packetsReceived", Json());
    // A missing counter yields null, and two nulls would compare equal below, so the baseline must
    // be a real number.
    ASSERT_TRUE(received.is_number_integer());
    // Nothing more arrives, yet the client has no signal to end the call on: it stays active until
    // its owner (the softphone's liveness check) or a bye ends it.
    settle(1500);
    EXPECT_EQ(inboundRtp(*call).value("packetsReceived", Json()), received) << "audio still arrives from a closed peer";
    EXPECT_EQ(call->callState, CallState::active);
    EXPECT_EQ(states.size(), statesBefore) << "the call changed state on its own";
    EXPECT_FALSE(server.calls().at(*call->callId).clientBye);

    // Ending the call still works without far-end media, and the server is still told with a bye.
    call->endCall();
    EXPECT_EQ(call->callState, CallState::done);
    EXPECT_TRUE(waitFor([&] { return server.calls().at(*call->callId).clientBye.has_value(); }));
}

}  // namespace
}  // namespace zelmo::ringlane::testing
