#include "softphone_fixture.h"

#include "testing/await.h"

namespace zelmo::testing {
namespace {

using namespace std::chrono_literals;
using ringlane::CallState;

class CallLifetime : public SoftphoneFixture {
protected:
    void SetUp() override {
        SoftphoneFixture::SetUp();
        start(agent(AgentPresence::away));
        connectReady();
    }
    // Dials and waits for the far end's answer (at once by default).
    QString answeredCall() {
        const QString callId = dial(QStringLiteral("+12125550101"));
        EXPECT_TRUE(waitFor([&] { return state().call() && state().call()->answeredAt().has_value(); }));
        return callId;
    }
    QString connectionId() const { return QStringLiteral("pc-%1").arg(webRtcPlugin.countOf(QStringLiteral("createPeerConnection"))); }
};

TEST_F(CallLifetime, TheFarEndHangsUpAnAnsweredCall) {
    const QString callId = answeredCall();
    const QDateTime answered = *state().call()->answeredAt();
    server.hangUp(callId);
    ASSERT_TRUE(waitFor([&] { return !state().hasCall(); }));
    EXPECT_EQ(state().call()->state(), CallState::done);
    ASSERT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
    EXPECT_EQ(repository->requestsTo(QStringLiteral("forceHangup"))[0].body["answered_at"],
              answered.toUTC().toString(Qt::ISODateWithMs).toStdString());
    // Away before the call, busy during it, away again after.
    EXPECT_EQ(presence->written, (std::vector<AgentPresence>{AgentPresence::busy, AgentPresence::away}));
    controller().clearFinishedCall();
    EXPECT_FALSE(state().call());
}

// Microphone activation, started when the call is attached, tries every 100 ms (on the clock)
// while no microphone track can be enabled, and stops for good once one is live: the liveness
// ticks that follow start no new tries.
TEST_F(CallLifetime, MicrophoneActivationRetriesUntilATrackIsLiveThenStops) {
    const QString kEnable = QStringLiteral("mediaStreamTrackSetEnabled");
    webRtcPlugin.failingMethod = kEnable;
    answeredCall();
    for (int tick = 1; tick <= 3; ++tick) {
        const int tries = webRtcPlugin.countOf(kEnable);
        advance(100ms);
        EXPECT_GT(webRtcPlugin.countOf(kEnable), tries) << "no try at " << tick * 100 << " ms";
    }
    webRtcPlugin.failingMethod.clear();
    advance(100ms);
    const int live = webRtcPlugin.countOf(kEnable);
    advance(3s);
    EXPECT_EQ(webRtcPlugin.countOf(kEnable), live);
    EXPECT_FALSE(state().call()->isMuted());
}

// When no track ever comes live, the first activation gives up after its 50th try, 100 ms apart:
// 5 s after the call was attached it marks the microphone live anyway and clears the error shown.
TEST_F(CallLifetime, MicrophoneActivationGivesUpAfterFiftyTries) {
    webRtcPlugin.failingMethod = QStringLiteral("mediaStreamTrackSetEnabled");
    answeredCall();
    // An error to clear: a second caller whose registration fails while the agent is busy.
    repository->failures[QStringLiteral("registerInboundInvitation")] = 1;
    ring(QStringLiteral("+12125550108"), false);
    ASSERT_TRUE(waitFor([&] { return state().errorMessage().has_value(); }));
    for (int tick = 1; tick <= 49; ++tick) {
        advance(100ms);
    }
    EXPECT_TRUE(state().errorMessage().has_value()) << "gave up before the 50th try";
    advance(100ms);
    EXPECT_FALSE(state().errorMessage().has_value()) << "still trying after 50 tries";
    EXPECT_FALSE(state().call()->isMuted());
}

// What the agent chose by hand outlasts the calls: busy set between calls comes back after the next
// one, and a presence chosen during a call is not replaced at its end.
TEST_F(CallLifetime, PresenceChosenByHandOutlastsTheCalls) {
    answeredCall();
    await(controller().hangup());
    await(session().setPresence(AgentPresence::busy));
    answeredCall();
    await(controller().hangup());
    EXPECT_EQ(presence->written, (std::vector<AgentPresence>{AgentPresence::busy, AgentPresence::away, AgentPresence::busy,
                                                             AgentPresence::busy, AgentPresence::busy}));

    presence->written.clear();
    answeredCall();
    await(session().setPresence(AgentPresence::away));
    await(controller().hangup());
    settle();
    EXPECT_EQ(presence->written, (std::vector<AgentPresence>{AgentPresence::busy, AgentPresence::away}));
    EXPECT_EQ(container->read(currentProfileProvider)->presence(), AgentPresence::away);
}

TEST_F(CallLifetime, HangingUpFinishesOnceAndLeavesTheCallForWrapUp) {
    const QString callId = answeredCall();
    controller().clearFinishedCall();  // nothing while the call is up
    EXPECT_TRUE(state().hasCall());
    await(controller().hangup());
    EXPECT_EQ(state().call()->state(), CallState::done);
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).clientBye.has_value(); }));
    settle();
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
    EXPECT_EQ(presence->written.size(), 2u);
    EXPECT_EQ(repository->watcherCount(callLogId()), 0);
    // A hang-up without a telephony call removes the finished call.
    await(controller().hangup());
    EXPECT_FALSE(state().call());
}

TEST_F(CallLifetime, FinalisationRetriesAfterOneAndTwoSeconds) {
    repository->failures[QStringLiteral("forceHangup")] = 2;
    answeredCall();
    const QDateTime ended = clock.now();
    await(controller().hangup());
    advance(5s);
    const auto attempts = repository->requestsTo(QStringLiteral("forceHangup"));
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(ended.msecsTo(attempts[0].at), 0);
    EXPECT_EQ(ended.msecsTo(attempts[1].at), 1000);
    EXPECT_EQ(ended.msecsTo(attempts[2].at), 3000);
}

TEST_F(CallLifetime, FinalisationGivesUpAfterThreeAttempts) {
    repository->failures[QStringLiteral("forceHangup")] = 3;
    ring(QStringLiteral("+12125550108"));
    const QString inviteLog = state().incoming()->callLogId;
    repository->failures[QStringLiteral("sendToVoicemail")] = 1;
    await(controller().declineIncoming());  // voicemail fails: the log is closed instead
    EXPECT_EQ(state().errorMessage(), QStringLiteral("sendToVoicemail failed"));
    advance(10s);
    const auto attempts = repository->requestsTo(QStringLiteral("forceHangup"));
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts[2].body["call_log_id"], inviteLog.toStdString());
}

TEST_F(CallLifetime, ATerminalStatusOfTheCallLogEndsTheCall) {
    const QString callId = answeredCall();
    repository->reportStatus(callLogId(), QStringLiteral("answered"));
    EXPECT_TRUE(state().hasCall());
    repository->reportStatus(callLogId(), QStringLiteral("completed"));
    EXPECT_EQ(state().call()->state(), CallState::done);
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).clientBye.has_value(); }));
}

TEST_F(CallLifetime, AFailedConnectionEndsAnUnansweredCallWithinOneTick) {
    telsim::CallScript neverAnswers;
    neverAnswers.answer = false;
    server.setOutgoingCallScript(neverAnswers);
    dial(QStringLiteral("+12125550103"));
    ASSERT_TRUE(webRtcPlugin.emitState(connectionId(), QStringLiteral("connectionState"), QStringLiteral("failed")));
    EXPECT_TRUE(state().hasCall());
    advance(750ms);
    EXPECT_EQ(state().call()->state(), CallState::done);
}

TEST_F(CallLifetime, AFailedConnectionOfAnAnsweredCallIsLeftToTheClient) {
    answeredCall();
    ASSERT_TRUE(webRtcPlugin.emitState(connectionId(), QStringLiteral("iceConnectionState"), QStringLiteral("failed")));
    advance(1500ms);
    EXPECT_TRUE(state().hasCall());
}

TEST_F(CallLifetime, TokenRefreshWaitsForTheCallToEnd) {
    repository->credentials.expiresIn = 150;  // refresh due 30 s in
    container.reset();
    start();
    connectReady();
    const int mints = repository->countOf(QStringLiteral("mintToken"));
    const QString callId = answeredCall();
    advance(90s);
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), mints);
    server.hangUp(callId);
    ASSERT_TRUE(waitFor([&] { return !state().hasCall(); }));
    advance(30s);
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), mints + 1);
}

TEST_F(CallLifetime, ASocketErrorEndsTheCallBeforeClearingIt) {
    const QString callId = answeredCall();
    server.send(errorFrame(-32002, QStringLiteral("Gateway lost")));
    ASSERT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::failed; }));
    EXPECT_FALSE(state().call());
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
    EXPECT_EQ(presence->written.back(), AgentPresence::away);
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).clientBye.has_value(); }));
}

TEST_F(CallLifetime, SigningOutDuringACallEndsItAndStartsOver) {
    const QString callId = answeredCall();
    session().end();
    settle();
    EXPECT_EQ(state(), SoftphoneState());
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).clientBye.has_value(); }));
}

}  // namespace
}  // namespace zelmo::testing
