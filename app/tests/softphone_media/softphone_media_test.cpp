#include "softphone_with_audio.h"

#include "features/softphone/application/call_tone_player.h"
#include "testing/await.h"
#include "testing/event_loop.h"

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;
using zelmo::testing::SoftphoneWithAudio;

namespace {

// The same setup with tones really played, for the test that measures sound on the speaker.
class SoftphoneTonesOnSpeaker : public SoftphoneWithAudio {
protected:
    bool playsTones() const override { return true; }
};

TEST_F(SoftphoneWithAudio, OutgoingCallRingsBackCarriesBothTonesAndEndsCompleted) {
    await(phone->controller().dial(QStringLiteral("+12125550101")));
    // The call is copied here because its ids are needed after the state has moved on.
    const ActiveCall placed = *phone->state().call();
    EXPECT_EQ(placed.contactName(), QStringLiteral("Ada Answers"));
    const QString logId = placed.callLogId().value_or(QString());
    ASSERT_FALSE(logId.isEmpty());
    EXPECT_TRUE(tonePlays(CallTonePlayer::kRingback)) << tones->trail().join(u' ').toStdString();
    EXPECT_TRUE(presenceBecomes("busy"));

    ASSERT_TRUE(callIsActive()) << "the far end did not answer";
    // An empty name stands for no tone playing.
    EXPECT_TRUE(tonePlays("")) << "the ringback plays on after the answer";
    const QString standInCallId = QString::fromStdString(phone->standInCallOf(placed.clientCallId()).value("callID", std::string()));
    EXPECT_TRUE(farEndHearsAgent(standInCallId)) << "the far end did not hear the agent";
    EXPECT_TRUE(agentHearsFarEnd()) << "the agent did not hear the far end";

    await(phone->controller().hangup());
    EXPECT_TRUE(statusBecomes(logId, "completed")) << status(logId).toStdString();
    // The Json() default is null, so a missing field fails this check just like an empty one.
    EXPECT_FALSE(phone->callLog(logId).value("answered_at", Json()).is_null());
    EXPECT_TRUE(presenceBecomes("available")) << "presence not restored after the call";
}

// Dials two numbers that do not take the call, one busy and one rejecting, and expects the cause
// in both the call log and the wrap-up: +12125550102 logs "busy" and shows CallEndReason::busy,
// +12125550104 logs "rejected" and shows CallEndReason::declined.
TEST_F(SoftphoneWithAudio, RefusingFarEndsEndTheCallWithTheirCause) {
    struct Case {
        const char* number;
        const char* contact;
        const char* status;
        CallEndReason shown;
    };
    for (const Case& c : {Case{"+12125550102", "Ben Busy", "busy", CallEndReason::busy},
                          Case{"+12125550104", "Rita Rejects", "rejected", CallEndReason::declined}}) {
        SCOPED_TRACE(c.contact);
        await(phone->controller().dial(QString::fromLatin1(c.number)));
        const ActiveCall placed = *phone->state().call();
        EXPECT_EQ(placed.contactName(), QString::fromLatin1(c.contact));
        const QString logId = placed.callLogId().value_or(QString());
        EXPECT_TRUE(pumpUntil([&] { return !phone->state().hasCall(); }, 10000)) << "the refused call stays up";
        EXPECT_TRUE(statusBecomes(logId, c.status)) << status(logId).toStdString();
        EXPECT_TRUE(tonePlays("")) << "the ringback outlives the call";
        EXPECT_TRUE(presenceBecomes("available"));
        // hasCall is already false, but the finished call stays in the state with its end reason
        // until clearFinishedCall removes it, which also readies the next round.
        ASSERT_TRUE(phone->state().call());
        EXPECT_EQ(phone->state().call()->notConnected(), c.shown) << "the wrap-up does not say why";
        phone->controller().clearFinishedCall();
    }
}

TEST_F(SoftphoneWithAudio, InboundCallRingsIsAnsweredWithAudioAndEndsWhenTheCallerHangsUp) {
    const QString callId = ringAgent("+12125550108", true);
    // With no incoming call the blank default makes the checks below fail instead of dereferencing
    // an empty optional.
    const IncomingCall incoming = phone->state().incoming().value_or(IncomingCall{});
    EXPECT_EQ(incoming.contactName, QStringLiteral("Carl Caller"));
    EXPECT_EQ(incoming.fromNumber, QStringLiteral("+12125550108"));
    EXPECT_TRUE(tonePlays(CallTonePlayer::kRingTone)) << tones->trail().join(u' ').toStdString();

    await(phone->controller().acceptIncoming());
    ASSERT_TRUE(callIsActive()) << "the accepted call did not come up";
    EXPECT_FALSE(phone->state().incoming());
    EXPECT_TRUE(tonePlays("")) << "the ring tone plays on after the answer";
    EXPECT_TRUE(farEndHearsAgent(callId)) << "the caller did not hear the agent";
    EXPECT_TRUE(agentHearsFarEnd()) << "the agent did not hear the caller";
    EXPECT_TRUE(presenceBecomes("busy"));

    // The hang-up comes from the caller's side, so the softphone has to notice the end without any
    // action by the agent.
    phone->control("POST", QStringLiteral("/hangup/") + callId);
    EXPECT_TRUE(pumpUntil([&] { return !phone->state().hasCall(); }, 10000)) << "the caller's hang-up did not end the call";
    EXPECT_TRUE(statusBecomes(incoming.callLogId, "completed")) << status(incoming.callLogId).toStdString();
    EXPECT_TRUE(presenceBecomes("available"));
}

TEST_F(SoftphoneWithAudio, DeclinedInboundCallGoesToVoicemail) {
    const QString callId = ringAgent("+12125550108", false);
    // The log id is read before declining, because the incoming call leaves the state afterwards.
    const QString logId = phone->state().incoming() ? phone->state().incoming()->callLogId : QString();
    await(phone->controller().declineIncoming());
    EXPECT_TRUE(pumpUntil([&] { return !phone->state().incoming(); }, 5000));
    EXPECT_TRUE(statusBecomes(logId, "voicemail")) << status(logId).toStdString();
    EXPECT_TRUE(pumpUntil([&] { return standInCall(callId).value("voicemail", false); }, 5000))
        << "the stand-in did not take the caller to voicemail";
    EXPECT_TRUE(tonePlays(""));
    EXPECT_FALSE(phone->state().hasCall());
}

// The same tone twice in a row, as an agent hears it call after call: a player that stops must be
// able to play its tone again (the first play warms the sound output, so it gets longer).
TEST_F(SoftphoneTonesOnSpeaker, RingbackAndRingToneSoundOnEveryCall) {
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        // The task is kept and not awaited yet, so the speaker can be checked while dialling is
        // still under way; it is awaited before the hang-up.
        QCoro::Task<> dialling = phone->controller().dial(QStringLiteral("+12125550103"));  // never answers
        EXPECT_TRUE(speakerSounds(call == 1 ? 3000 : 1500)) << "no ringback on the speaker";
        await(std::move(dialling));
        await(phone->controller().hangup());
        phone->controller().clearFinishedCall();
        // Waits for silence so that the end of this tone is not taken for the start of the next
        // one.
        speakerFallsQuiet();
    }
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        // Each round is a new inbound call that the caller gives up before an answer, so the ring
        // tone has to start and stop twice.
        const QString callId = ringAgent("+12125550108", false);
        EXPECT_TRUE(speakerSounds(1500)) << "no ring tone on the speaker";
        phone->control("POST", QStringLiteral("/hangup/") + callId);
        EXPECT_TRUE(pumpUntil([&] { return !phone->state().incoming(); }, 5000));
        speakerFallsQuiet();
    }
}

}  // namespace
