#include "softphone_fixture.h"

#include "core/errors/app_failure.h"
#include "features/softphone/application/call_tone_player.h"
#include "testing/await.h"

namespace zelmo::testing {
namespace {

using namespace std::chrono_literals;
using ringlane::CallState;

class OutgoingCall : public SoftphoneFixture {
protected:
    void SetUp() override {
        SoftphoneFixture::SetUp();
        telsim::CallScript script;
        // The delay leaves a span in which the call only rings, so the ringback and the ringing
        // state can be checked before the answer.
        script.outcomeAfter = 2s;
        server.setOutgoingCallScript(script);
    }
    // Gives the message of the AppFailure the dial ended with, or an empty string when it
    // succeeded. An exception of another type passes through and fails the test.
    QString dialFailure(const QString& number) {
        try {
            await(controller().dial(number));
        } catch (const AppFailure& failure) {
            return failure.message();
        }
        return QString();
    }
    const QString kRingback = QString::fromLatin1(CallTonePlayer::kRingback);
};

TEST_F(OutgoingCall, DialsTheE164NumberAndFollowsItToTheAnswer) {
    start();
    connectReady();
    // The number is dialled as a person would type it; the ten digits gain +1 and lose their
    // punctuation before registration.
    const QString callId = dial(QStringLiteral("(212) 555-0101"));
    const auto intent = repository->requestsTo(QStringLiteral("registerOutboundIntent"));
    ASSERT_EQ(intent.size(), 1u);
    EXPECT_EQ(intent[0].body["to_number"], "+12125550101");
    EXPECT_EQ(intent[0].body["from_number"], "+12125550111");  // the token's caller ID
    const telsim::SimCallRecord& placed = server.calls().at(callId);
    EXPECT_EQ(placed.clientCallId, state().call()->clientCallId());
    EXPECT_EQ(placed.destinationNumber, QStringLiteral("+12125550101"));
    EXPECT_EQ(state().call()->callLogId(), callLogId());
    EXPECT_EQ(state().call()->telnyxCallId(), callId);
    EXPECT_TRUE(waitFor([&] { return audio.playing() == kRingback; }));
    EXPECT_EQ(presence->written, std::vector<AgentPresence>{AgentPresence::busy});
    EXPECT_TRUE(waitFor([&] { return state().call()->state() == CallState::ringing; }));

    // Reaches the script's two seconds, so the far end answers now. No media state is emitted: an
    // outgoing call takes its answer time from that answer, while an accepted incoming one waits
    // for its media.
    advance(2s);
    ASSERT_TRUE(waitFor([&] { return state().call()->state() == CallState::active; }));
    EXPECT_EQ(state().call()->answeredAt(), clock.now().toLocalTime());
    EXPECT_TRUE(waitFor([&] { return audio.playing().isEmpty(); }));
    EXPECT_TRUE(state().hasCall());
}

TEST_F(OutgoingCall, RefusedDials) {
    start();
    EXPECT_EQ(dialFailure(QStringLiteral("+12125550101")),
              QStringLiteral("The softphone is not registered yet. Wait for it to connect."));
    connectReady();
    EXPECT_EQ(dialFailure(QStringLiteral("12")), QStringLiteral("That does not look like a dialable number."));
    // Fails one registration only, so the dial further down succeeds and sets up the last refusal.
    repository->failures[QStringLiteral("registerOutboundIntent")] = 1;
    EXPECT_EQ(dialFailure(QStringLiteral("+12125550106")), QStringLiteral("registerOutboundIntent failed"));
    EXPECT_FALSE(state().call());
    // The intent is registered before the invite goes out, so a failed registration leaves nothing
    // at the far end.
    EXPECT_TRUE(server.calls().empty());
    dial(QStringLiteral("+12125550101"));
    EXPECT_EQ(dialFailure(QStringLiteral("+12125550102")), QStringLiteral("You are already on a call."));
}

TEST_F(OutgoingCall, ASecondDialBeforeTheFirstIsPlacedIsRefused) {
    start();
    connectReady();
    repository->gates[QStringLiteral("registerOutboundIntent")].close();
    // The task starts running when it is called and stops at the closed gate, so the first dial is
    // under way but not yet placed when the second comes.
    auto first = controller().dial(QStringLiteral("+12125550101"));
    EXPECT_EQ(dialFailure(QStringLiteral("+12125550107")), QStringLiteral("You are already on a call."));
    repository->gates[QStringLiteral("registerOutboundIntent")].open();
    await(std::move(first));
    // One request in all shows that the second dial was refused before it registered anything.
    EXPECT_EQ(repository->countOf(QStringLiteral("registerOutboundIntent")), 1);
    EXPECT_EQ(state().call()->remoteNumber(), QStringLiteral("+12125550101"));
}

TEST_F(OutgoingCall, AFailureAfterTheInviteEndsThePlacedCall) {
    start();
    connectReady();
    // The status watch starts late in a dial, after the intent is registered, so its failure has
    // to undo what was already set up.
    repository->failWatch = true;
    EXPECT_FALSE(dialFailure(QStringLiteral("+12125550101")).isEmpty());
    EXPECT_FALSE(state().call());
    settle(200);
    for (const auto& [id, call] : server.calls()) {  // nothing left live at the far end
        EXPECT_TRUE(call.clientBye.has_value() || call.ended) << id.toStdString();
    }
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
    EXPECT_TRUE(waitFor([&] { return audio.playing().isEmpty(); }));
    EXPECT_TRUE(presence->written.empty());
    // Goes past the 90-second no-answer limit, where a timer left running would close the call a
    // second time.
    advance(91s);  // no timer of the call is left
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
}

TEST_F(OutgoingCall, NoAnswerEndsTheCallAfterNinetySeconds) {
    // Replaces the script from SetUp, so the call rings on without an outcome.
    telsim::CallScript neverAnswers;
    neverAnswers.answer = false;
    server.setOutgoingCallScript(neverAnswers);
    start();
    connectReady();
    const QString callId = dial(QStringLiteral("+12125550103"));
    // Checks both sides of the limit: the call is alive at 89.999 seconds and done at 90.
    advance(90s - 1ms);
    EXPECT_TRUE(state().hasCall());
    advance(1ms);
    EXPECT_EQ(state().call()->state(), CallState::done);
    EXPECT_TRUE(waitFor([&] { return server.calls().at(callId).clientBye.has_value(); }));
    ASSERT_EQ(repository->countOf(QStringLiteral("forceHangup")), 1);
    // The call was never answered, so the closing request must carry no answer time.
    EXPECT_FALSE(repository->requestsTo(QStringLiteral("forceHangup"))[0].body.contains("answered_at"));
}

TEST_F(OutgoingCall, AnAnsweredCallOutlivesTheNoAnswerLimit) {
    start();
    connectReady();
    dial(QStringLiteral("+12125550101"));
    advance(2s);
    ASSERT_TRUE(waitFor([&] { return state().call()->answeredAt().has_value(); }));
    // Brings the call to 102 seconds, well past the limit that would have ended it unanswered.
    advance(100s);
    EXPECT_TRUE(state().hasCall());
    EXPECT_EQ(repository->countOf(QStringLiteral("forceHangup")), 0);
}

// The ringback already sounds when the far end's ringing arrives: it goes on, neither cut off nor
// begun anew.
TEST_F(OutgoingCall, ARingingMessageLeavesTheRingbackGoing) {
    start();
    connectReady();
    const QString callId = dial(QStringLiteral("+12125550101"));
    ASSERT_TRUE(waitFor([&] { return audio.playing() == kRingback; }));
    // A tone that was cut off and begun anew would look the same in playing(), so the whole trail
    // is compared.
    const QStringList before = audio.trail();
    Json params = Json::object();
    params["callID"] = callId.toStdString();
    server.sendRequest(QStringLiteral("telnyx_rtc.ringing"), params);
    settle();
    EXPECT_EQ(audio.trail(), before);
    EXPECT_EQ(audio.playing(), kRingback);
}

TEST_F(OutgoingCall, DiallingWhileAnInviteRingsDeclinesItFirst) {
    start();
    connectReady();
    ring(QStringLiteral("+12125550108"));
    // Kept before dialling, since the declined invite takes its call-log id out of the state.
    const QString inviteLog = state().incoming()->callLogId;
    dial(QStringLiteral("+12125550101"));
    const auto voicemail = repository->requestsTo(QStringLiteral("sendToVoicemail"));
    ASSERT_EQ(voicemail.size(), 1u);
    EXPECT_EQ(voicemail[0].body["call_log_id"], inviteLog.toStdString());
    EXPECT_FALSE(state().incoming());
    EXPECT_EQ(state().call()->remoteNumber(), QStringLiteral("+12125550101"));
}

}  // namespace
}  // namespace zelmo::testing
