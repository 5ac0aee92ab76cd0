#include "softphone_fixture.h"

#include "features/softphone/application/call_tone_player.h"
#include "testing/await.h"

namespace zelmo::testing {
namespace {

using namespace std::chrono_literals;
using ringlane::CallState;

class IncomingCallTest : public SoftphoneFixture {
protected:
    // Connects here, so each test begins with a registered softphone and can ring at once.
    void SetUp() override {
        SoftphoneFixture::SetUp();
        start();
        connectReady();
    }
    // The stand-in's invite for the call once more, as a reconnect may repeat it.
    void repeatInvite(const QString& callId) {
        // The call must have been rung before, since at() throws for an unknown id. Copying the
        // recorded ids makes the repeat name the same call, which is what lets the client tell it
        // from a new caller.
        const telsim::SimCallRecord& call = server.calls().at(callId);
        Json params = Json::object();
        params["callID"] = callId.toStdString();
        params["sdp"] = FakeWebRtcPlugin::kOfferSdp.toStdString();
        params["caller_id_number"] = call.from.toStdString();
        params["callee_id_number"] = call.to.toStdString();
        params["telnyx_session_id"] = call.sessionId.toStdString();
        params["telnyx_call_control_id"] = call.callControlId.toStdString();
        params["telnyx_leg_id"] = call.legId.toStdString();
        server.sendRequest(QStringLiteral("telnyx_rtc.invite"), params);
    }
    const QString kRingTone = QString::fromLatin1(CallTonePlayer::kRingTone);
};

TEST_F(IncomingCallTest, AnInviteRingsIsRegisteredOnceAndIsShown) {
    // Without a second argument ring() is used where the invite is expected to show, so incoming()
    // is dereferenced right after it. Tests in which the invite may stay hidden pass false and
    // wait for their own condition.
    const QString callId = ring(QStringLiteral("+12125550108"));
    const IncomingCall incoming = *state().incoming();
    EXPECT_EQ(incoming.callId, callId);
    EXPECT_EQ(incoming.fromNumber, QStringLiteral("+12125550108"));
    EXPECT_EQ(incoming.toNumber, kAgentNumber);
    EXPECT_EQ(incoming.callLogId, callLogId());
    EXPECT_EQ(incoming.receivedAt, clock.now().toLocalTime());
    const auto registered = repository->requestsTo(QStringLiteral("registerInboundInvitation"));
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].body["call_control_id"], server.calls().at(callId).callControlId.toStdString());
    EXPECT_TRUE(waitFor([&] { return audio.playing() == kRingTone; }));

    // The same invite again (as after a reconnect) rings and registers once.
    const int plays = audio.countOf(QStringLiteral("play"));
    repeatInvite(callId);
    // No change is expected, so there is no condition to wait for. Settling gives a second ring or
    // registration the chance to appear before the counts are compared.
    settle();
    EXPECT_EQ(audio.countOf(QStringLiteral("play")), plays);
    EXPECT_EQ(repository->countOf(QStringLiteral("registerInboundInvitation")), 1);
}

// An accepted call is answered once its media is up: that moment is its answer time, which the
// dock's talk time, the disposition and the call log's closing read.
TEST_F(IncomingCallTest, AcceptingMakesTheCallAndItsMediaStampsTheAnswerTime) {
    const QString callId = ring(QStringLiteral("+12125550108"));
    const QDateTime received = state().incoming()->receivedAt;
    // Separates the arrival from the acceptance, so the startedAt check below proves that the call
    // starts when the invite was received and not when the agent took it.
    advance(3s);
    await(controller().acceptIncoming());
    ASSERT_TRUE(state().call());
    const ActiveCall call = *state().call();
    EXPECT_TRUE(call.isIncoming());
    EXPECT_EQ(call.clientCallId(), callId);
    EXPECT_EQ(call.startedAt(), received);
    EXPECT_FALSE(call.answeredAt());
    EXPECT_EQ(call.lineNumber(), kAgentNumber);
    EXPECT_TRUE(waitFor([&] { return audio.playing().isEmpty(); }));
    EXPECT_EQ(presence->written, std::vector<AgentPresence>{AgentPresence::busy});
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).answered; }));

    // Puts the media two seconds after the acceptance. Arrival, acceptance and media are then at
    // 0, 3 and 5 seconds, and an answer time taken from the wrong one would show.
    advance(2s);
    const QDateTime mediaUp = clock.now().toLocalTime();
    // The number of connections created so far gives the id of the newest one: after a single
    // createPeerConnection it is pc-1.
    const QString connection = QStringLiteral("pc-%1").arg(webRtcPlugin.countOf(QStringLiteral("createPeerConnection")));
    ASSERT_TRUE(webRtcPlugin.emitState(connection, QStringLiteral("iceConnectionState"), QStringLiteral("connected")));
    ASSERT_TRUE(waitFor([&] { return state().call()->state() == CallState::active; }));
    EXPECT_EQ(state().call()->answeredAt(), mediaUp);
    EXPECT_FALSE(state().incoming());
    advance(5s);
    await(controller().hangup());
    ASSERT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
    // The state holds local time while the request carries UTC text with milliseconds, so the
    // expected moment is converted before the two are compared.
    EXPECT_EQ(repository->requestsTo(QStringLiteral("forceHangup"))[0].body["answered_at"],
              mediaUp.toUTC().toString(Qt::ISODateWithMs).toStdString());
    // The end is stamped too, so the talk time stands still while the call waits for its wrap-up.
    ASSERT_TRUE(state().call());
    EXPECT_EQ(state().call()->endedAt(), mediaUp.addSecs(5));
    // Talk time runs from answeredAt to endedAt, here 5 seconds. If it were still measured against
    // the clock it would read 35 seconds by now.
    advance(30s);
    EXPECT_EQ(state().call()->talkTime(clock), 5s);
}

// The invite's call-log watch (its realtime channel and its poll) ends with the invite, whichever way
// the invite goes.
TEST_F(IncomingCallTest, EveryWayAnInviteGoesEndsItsStatusWatch) {
    // Every entry gets both the call id and the call-log id and uses the one its way needs. The
    // socket error stands last because it leaves the softphone failed, and every round has to ring
    // a new invite first.
    const std::vector<std::pair<const char*, std::function<void(const QString& callId, const QString& log)>>> ways{
        {"the caller hangs up", [&](const QString& callId, const QString&) { server.hangUp(callId); }},
        {"the backend takes it to voicemail",
         [&](const QString&, const QString& log) { repository->reportStatus(log, QStringLiteral("voicemail")); }},
        {"the agent declines", [&](const QString&, const QString&) { await(controller().declineIncoming()); }},
        {"a terminal status", [&](const QString&, const QString& log) { repository->reportStatus(log, QStringLiteral("canceled")); }},
        {"a socket error", [&](const QString&, const QString&) { server.send(errorFrame(-32002, QStringLiteral("Gateway lost"))); }},
    };
    for (const auto& [way, end] : ways) {
        SCOPED_TRACE(way);
        const QString callId = ring(QStringLiteral("+12125550108"));
        const QString log = state().incoming()->callLogId;
        // Without a running watch at this point, the zero expected at the end of the round would
        // prove nothing.
        ASSERT_EQ(repository->watcherCount(log), 1);
        end(callId, log);
        ASSERT_TRUE(waitFor([&] { return !state().incoming(); }));
        EXPECT_TRUE(waitFor([&] { return repository->watcherCount(log) == 0; }));
    }
}

TEST_F(IncomingCallTest, FailedRegistrationRejectsAndARepeatIsHandledAgain) {
    // Only the first registration fails; the one for the repeated invite goes through.
    repository->failures[QStringLiteral("registerInboundInvitation")] = 1;
    const QString callId = ring(QStringLiteral("+12125550108"), false);
    ASSERT_TRUE(waitFor([&] { return state().errorMessage().has_value(); }));
    EXPECT_EQ(state().errorMessage(), QStringLiteral("registerInboundInvitation failed"));
    EXPECT_FALSE(state().incoming());
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).clientBye.has_value(); }));
    EXPECT_TRUE(waitFor([&] { return audio.playing().isEmpty(); }));
    // A repeat of an invite already registered is ignored, but a failed one must not be remembered
    // as handled. The second registration request shows that the same call id is taken up again.
    repeatInvite(callId);
    EXPECT_TRUE(waitFor([&] { return repository->countOf(QStringLiteral("registerInboundInvitation")) == 2; }));
}

TEST_F(IncomingCallTest, ABusyAgentsSecondCallerGoesToVoicemailUnheard) {
    dial(QStringLiteral("+12125550101"));
    ASSERT_TRUE(waitFor([&] { return state().call()->answeredAt().has_value(); }));
    // Plays are counted because a ring that started and stopped again before the check would not
    // be seen in playing().
    const int ringPlays = audio.playsOf(kRingTone);
    const QString second = ring(QStringLiteral("+12125550108"), false);
    ASSERT_TRUE(waitFor([&] { return repository->countOf(QStringLiteral("sendToVoicemail")) == 1; }));
    EXPECT_TRUE(waitFor([&] { return server.calls().at(second).clientBye.has_value(); }));
    settle();
    EXPECT_FALSE(state().incoming());
    EXPECT_EQ(audio.playsOf(kRingTone), ringPlays);
    // The id-less bye the client reports for the turned-away call leaves the call in progress alone.
    EXPECT_TRUE(state().hasCall());
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 0);
}

TEST_F(IncomingCallTest, ASecondCallerWhileAnInviteRingsLeavesTheFirstRinging) {
    const QString first = ring(QStringLiteral("+12125550108"));
    ring(QStringLiteral("+12125550107"), false);
    ASSERT_TRUE(waitFor([&] { return repository->countOf(QStringLiteral("sendToVoicemail")) == 1; }));
    settle();
    ASSERT_TRUE(state().incoming());
    EXPECT_EQ(state().incoming()->callId, first);
    EXPECT_EQ(audio.playing(), kRingTone);
    // Accepting shows that the first invite is still usable after the second was turned away, and
    // not merely still displayed.
    await(controller().acceptIncoming());
    EXPECT_TRUE(state().hasCall());
}

// Two callers within one registration round trip: the first rings and is the one answered, the
// second goes to voicemail as it would during a call.
TEST_F(IncomingCallTest, ASecondCallerWhileTheFirstIsRegisteredGoesToVoicemail) {
    // The closed gate holds both registrations, so the second caller arrives while the first has
    // no call log and is not yet shown.
    repository->gates[QStringLiteral("registerInboundInvitation")].close();
    const QString first = ring(QStringLiteral("+12125550108"), false);
    const QString second = ring(QStringLiteral("+12125550107"), false);
    ASSERT_TRUE(waitFor([&] { return repository->countOf(QStringLiteral("registerInboundInvitation")) == 2; }));
    repository->gates[QStringLiteral("registerInboundInvitation")].open();
    ASSERT_TRUE(waitFor([&] { return repository->countOf(QStringLiteral("sendToVoicemail")) == 1; }));
    settle();
    ASSERT_TRUE(state().incoming());
    EXPECT_EQ(state().incoming()->callId, first);
    // The repository numbers its call logs from 1, so the first caller has log-1 and the second
    // log-2. The voicemail request has to name the second.
    EXPECT_EQ(repository->requestsTo(QStringLiteral("sendToVoicemail"))[0].body["call_log_id"],
              (repository->callLogPrefix + QStringLiteral("2")).toStdString());
    EXPECT_TRUE(waitFor([&] { return server.calls().at(second).clientBye.has_value(); }));

    await(controller().acceptIncoming());
    ASSERT_TRUE(state().call());
    EXPECT_EQ(state().call()->clientCallId(), first);
    EXPECT_TRUE(waitFor([&] { return server.calls().at(first).answered; }));
    EXPECT_FALSE(server.calls().at(second).answered);
}

TEST_F(IncomingCallTest, AnInviteLeftRingingGoesToVoicemailAfterAMinute) {
    const QString callId = ring(QStringLiteral("+12125550108"));
    // The two steps pin the limit exactly: the invite is still shown at 59.999 seconds and gone at
    // 60.
    advance(60s - 1ms);
    EXPECT_TRUE(state().incoming());
    advance(1ms);
    EXPECT_FALSE(state().incoming());
    EXPECT_EQ(repository->countOf(QStringLiteral("sendToVoicemail")), 1);
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).clientBye.has_value(); }));
}

TEST_F(IncomingCallTest, ACallerWhoHangsUpDuringRegistrationIsNeverShown) {
    repository->gates[QStringLiteral("registerInboundInvitation")].close();
    const QString callId = ring(QStringLiteral("+12125550108"), false);
    // Waits until the registration is really held at the gate, so that the hang-up falls in the
    // middle of it and not before it.
    ASSERT_TRUE(waitFor([&] { return repository->gates[QStringLiteral("registerInboundInvitation")].hasWaiters(); }));
    server.hangUp(callId);
    // The hang-up has to reach the client while the registration is still held. If the gate opened
    // first, the invite could be shown before its end was known.
    settle();
    repository->gates[QStringLiteral("registerInboundInvitation")].open();
    settle();
    EXPECT_FALSE(state().incoming());
    // The registration still came back with a call log although the caller had gone. That log has
    // to be closed, or it would stay open with no call behind it.
    ASSERT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
    EXPECT_EQ(repository->requestsTo(QStringLiteral("forceHangup"))[0].body["call_log_id"], callLogId().toStdString());
    EXPECT_TRUE(audio.playing().isEmpty());
}

TEST_F(IncomingCallTest, AnInviteDeclinedDuringRegistrationIsClosedWhenItReturns) {
    repository->gates[QStringLiteral("registerInboundInvitation")].close();
    const QString callId = ring(QStringLiteral("+12125550108"), false);
    ASSERT_TRUE(waitFor([&] { return repository->gates[QStringLiteral("registerInboundInvitation")].hasWaiters(); }));
    // Nothing is shown yet, so declining has to act on the invite that is still being registered.
    await(controller().declineIncoming());
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).clientBye.has_value(); }));
    // Sending to voicemail needs a call-log id, which is not known until the registration returns.
    // The caller is therefore dropped at once, and the log is closed with forceHangup afterwards.
    EXPECT_EQ(repository->countOf(QStringLiteral("sendToVoicemail")), 0);
    repository->gates[QStringLiteral("registerInboundInvitation")].open();
    settle();
    EXPECT_FALSE(state().incoming());
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
}

TEST_F(IncomingCallTest, ASocketErrorTurnsTheRingingInviteAway) {
    const QString callId = ring(QStringLiteral("+12125550108"));
    // Read before the error is sent, because the invite and its call-log id are gone from the
    // state afterwards.
    const QString inviteLog = state().incoming()->callLogId;
    server.send(errorFrame(-32002, QStringLiteral("Gateway lost")));
    ASSERT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::failed; }));
    EXPECT_FALSE(state().incoming());
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).clientBye.has_value(); }));
    ASSERT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
    EXPECT_EQ(repository->requestsTo(QStringLiteral("forceHangup"))[0].body["call_log_id"], inviteLog.toStdString());
    EXPECT_TRUE(waitFor([&] { return audio.playing().isEmpty(); }));
}

TEST_F(IncomingCallTest, TheBackendWithdrawsTheInvite) {
    ring(QStringLiteral("+12125550108"));
    // The status takes effect within this call, so the state is checked without a wait; the tone
    // ends a little later and is waited for.
    repository->reportStatus(callLogId(), QStringLiteral("voicemail"));
    EXPECT_FALSE(state().incoming());
    EXPECT_TRUE(waitFor([&] { return audio.playing().isEmpty(); }));

    ring(QStringLiteral("+12125550107"));
    // A status that leaves the call ringing must not withdraw the invite; the canceled one after
    // it must.
    repository->reportStatus(callLogId(), QStringLiteral("ringing"));
    EXPECT_TRUE(state().incoming());
    repository->reportStatus(callLogId(), QStringLiteral("canceled"));
    EXPECT_FALSE(state().incoming());
    EXPECT_FALSE(state().call());
}

}  // namespace
}  // namespace zelmo::testing
