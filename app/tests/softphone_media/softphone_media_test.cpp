#include "../softphone/recording_audio_player.h"
#include "stack_softphone.h"

#include "engine_testing/desktop_services.h"
#include "features/softphone/application/call_tone_player.h"
#include "plugins/audio_player_plugin.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;

namespace {

const QString kAgentLine = QStringLiteral("+12125550111");
// A peak (0..1) on the virtual speaker that is a tone being heard; silence is 0.
constexpr double kHeard = 0.05;

// The agent's softphone with the real WebRTC plug-in against the running stack. The ring tones are
// recorded instead of played, so that whatever the speaker plays is the far end, unless a test plays
// them with the audio-player plug-in itself.
class SoftphoneWithAudio : public zelmo::testing::BackendTest {
protected:
    virtual bool playsTones() const { return false; }

    void SetUp() override {
        BackendTest::SetUp();
        ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
        QString problem;
        const auto stack = zelmo::testing::StackSoftphone::Stack::fromEnvironment(&problem);
        ASSERT_TRUE(stack) << problem.toStdString();
        startedAt = QDateTime::currentDateTimeUtc().addSecs(-1);
        phone = std::make_unique<zelmo::testing::StackSoftphone>(
            *stack, AudioPlayerFactory([this] { return std::make_unique<AudioPlayerClient>(phone->app); }));
        if (playsTones()) {
            player = std::make_unique<plugins::AudioPlayerPlugin>(phone->platform);
        } else {
            tones = std::make_unique<zelmo::testing::RecordingAudioPlayer>(phone->platform);
        }
        const zelmo::testing::Account agent = account(QStringLiteral("agent"));
        const QString failure = phone->signInAndRegister(agent.email, agent.password);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(phone->state().callerIdNumber(), kAgentLine) << "Ready on the gateway's token for the agent's own line";
    }

    void TearDown() override {
        if (phone) {
            if (phone->state().hasCall()) {
                await(phone->controller().hangup());
            }
            expectNoLiveRows();
            phone->shutDown();
        }
        tones.reset();
        player.reset();
        phone.reset();
    }

    // Every call log this test made is closed (or with voicemail), as the agent reads them.
    void expectNoLiveRows() {
        static const QSet<QString> settled{QStringLiteral("completed"), QStringLiteral("busy"),     QStringLiteral("no_answer"),
                                           QStringLiteral("failed"),    QStringLiteral("canceled"), QStringLiteral("rejected"),
                                           QStringLiteral("voicemail")};
        Json live;
        pumpUntil([&] {
            live = Json::array();
            const Json rows = await(phone->backend->from(QStringLiteral("call_logs"))
                                        .select(QStringLiteral("id,status"))
                                        .gte(QStringLiteral("created_at"), startedAt.toString(Qt::ISODateWithMs))
                                        .execute());
            for (const Json& row : rows) {
                if (!settled.contains(QString::fromStdString(row.value("status", std::string())))) {
                    live.push_back(row);
                }
            }
            return live.empty();
        }, 10000);
        EXPECT_TRUE(live.empty()) << "rows left live: " << live.dump();
    }

    QString status(const QString& callLogId) { return QString::fromStdString(phone->callLog(callLogId).value("status", std::string())); }
    bool statusBecomes(const QString& callLogId, const char* expected) {
        return pumpUntil([&] { return status(callLogId) == QLatin1String(expected); }, 10000);
    }
    bool presenceBecomes(const char* expected) {
        return pumpUntil([&] { return phone->presence() == QLatin1String(expected); }, 10000);
    }
    bool tonePlays(const char* file) {
        return pumpUntil([&] { return tones->playing() == QLatin1String(file); }, 5000);
    }
    // The stand-in decoded the agent's microphone tone on this call.
    bool farEndHearsAgent(const QString& standInCallId) {
        return pumpUntil([&] { return phone->control("GET", QStringLiteral("/media/") + standInCallId).value("heard_tone", false); },
                         8000);
    }
    bool agentHearsFarEnd() { return speakerSounds(8000); }
    // Something audible plays on the speaker from now on within `ms`.
    bool speakerSounds(int ms) {
        phone->speakerPeak();
        return pumpUntil([&] { return phone->speakerPeak() > kHeard; }, ms);
    }
    void speakerFallsQuiet() {
        QElapsedTimer still;
        still.start();
        pumpUntil([&] {
            if (phone->speakerPeak() > kHeard / 5) {
                still.restart();
            }
            return still.elapsed() > 200;
        }, 5000);
    }
    bool callIsActive() {
        return pumpUntil([&] {
            const std::optional<ActiveCall> call = phone->state().call();
            return call && call->state() == ringlane::CallState::active;
        }, 10000);
    }
    // The stand-in calls the agent's line from `from`; gives the stand-in's call id.
    QString ringAgent(const char* from, bool media) {
        const Json placed = phone->control("POST", QStringLiteral("/inbound"),
                                           {{"from", from}, {"to", kAgentLine.toStdString()}, {"credential_id", "cred-agent"}, {"media", media}});
        EXPECT_TRUE(pumpUntil([&] { return phone->state().incoming().has_value(); }, 10000)) << "no incoming call shown";
        return QString::fromStdString(placed.value("callID", std::string()));
    }

    QDateTime startedAt;
    std::unique_ptr<zelmo::testing::StackSoftphone> phone;
    std::unique_ptr<zelmo::testing::RecordingAudioPlayer> tones;
    std::unique_ptr<plugins::AudioPlayerPlugin> player;
};

class SoftphoneTonesOnSpeaker : public SoftphoneWithAudio {
protected:
    bool playsTones() const override { return true; }
};

TEST_F(SoftphoneWithAudio, OutgoingCallRingsBackCarriesBothTonesAndEndsCompleted) {
    await(phone->controller().dial(QStringLiteral("+12125550101")));
    const ActiveCall placed = *phone->state().call();
    EXPECT_EQ(placed.contactName(), QStringLiteral("Ada Answers"));
    const QString logId = placed.callLogId().value_or(QString());
    ASSERT_FALSE(logId.isEmpty());
    EXPECT_TRUE(tonePlays(CallTonePlayer::kRingback)) << tones->trail().join(u' ').toStdString();
    EXPECT_TRUE(presenceBecomes("busy"));

    ASSERT_TRUE(callIsActive()) << "the far end did not answer";
    EXPECT_TRUE(tonePlays("")) << "the ringback plays on after the answer";
    const QString standInCallId = QString::fromStdString(phone->standInCallOf(placed.clientCallId()).value("callID", std::string()));
    EXPECT_TRUE(farEndHearsAgent(standInCallId)) << "the far end did not hear the agent";
    EXPECT_TRUE(agentHearsFarEnd()) << "the agent did not hear the far end";

    await(phone->controller().hangup());
    EXPECT_TRUE(statusBecomes(logId, "completed")) << status(logId).toStdString();
    EXPECT_FALSE(phone->callLog(logId).value("answered_at", Json()).is_null());
    EXPECT_TRUE(presenceBecomes("available")) << "presence not restored after the call";
}

TEST_F(SoftphoneWithAudio, RefusingFarEndsEndTheCallWithTheirCause) {
    struct Case {
        const char* number;
        const char* contact;
        const char* status;
    };
    for (const Case& c : {Case{"+12125550102", "Ben Busy", "busy"}, Case{"+12125550104", "Rita Rejects", "rejected"}}) {
        SCOPED_TRACE(c.contact);
        await(phone->controller().dial(QString::fromLatin1(c.number)));
        const ActiveCall placed = *phone->state().call();
        EXPECT_EQ(placed.contactName(), QString::fromLatin1(c.contact));
        const QString logId = placed.callLogId().value_or(QString());
        EXPECT_TRUE(pumpUntil([&] { return !phone->state().hasCall(); }, 10000)) << "the refused call stays up";
        EXPECT_TRUE(statusBecomes(logId, c.status)) << status(logId).toStdString();
        EXPECT_TRUE(tonePlays("")) << "the ringback outlives the call";
        EXPECT_TRUE(presenceBecomes("available"));
        phone->controller().clearFinishedCall();
    }
}

TEST_F(SoftphoneWithAudio, InboundCallRingsIsAnsweredWithAudioAndEndsWhenTheCallerHangsUp) {
    const QString callId = ringAgent("+12125550108", true);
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

    phone->control("POST", QStringLiteral("/hangup/") + callId);
    EXPECT_TRUE(pumpUntil([&] { return !phone->state().hasCall(); }, 10000)) << "the caller's hang-up did not end the call";
    EXPECT_TRUE(statusBecomes(incoming.callLogId, "completed")) << status(incoming.callLogId).toStdString();
    EXPECT_TRUE(presenceBecomes("available"));
}

TEST_F(SoftphoneWithAudio, DeclinedInboundCallGoesToVoicemail) {
    const QString callId = ringAgent("+12125550108", false);
    const QString logId = phone->state().incoming() ? phone->state().incoming()->callLogId : QString();
    await(phone->controller().declineIncoming());
    EXPECT_TRUE(pumpUntil([&] { return !phone->state().incoming(); }, 5000));
    EXPECT_TRUE(statusBecomes(logId, "voicemail")) << status(logId).toStdString();
    EXPECT_TRUE(pumpUntil([&] {
        for (const Json& call : phone->control("GET", QStringLiteral("/state")).value("calls", Json::array())) {
            if (call.value("callID", std::string()) == callId.toStdString()) {
                return call.value("voicemail", false);
            }
        }
        return false;
    }, 5000)) << "the stand-in did not take the caller to voicemail";
    EXPECT_TRUE(tonePlays(""));
    EXPECT_FALSE(phone->state().hasCall());
}

}  // namespace

namespace {

// The same tone twice in a row, as an agent hears it call after call: a player that stops must be
// able to play its tone again (the first play warms the sound output, so it gets longer).
TEST_F(SoftphoneTonesOnSpeaker, RingbackAndRingToneSoundOnEveryCall) {
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        QCoro::Task<> dialling = phone->controller().dial(QStringLiteral("+12125550103"));  // never answers
        EXPECT_TRUE(speakerSounds(call == 1 ? 3000 : 1500)) << "no ringback on the speaker";
        await(std::move(dialling));
        await(phone->controller().hangup());
        phone->controller().clearFinishedCall();
        speakerFallsQuiet();
    }
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        const QString callId = ringAgent("+12125550108", false);
        EXPECT_TRUE(speakerSounds(1500)) << "no ring tone on the speaker";
        phone->control("POST", QStringLiteral("/hangup/") + callId);
        EXPECT_TRUE(pumpUntil([&] { return !phone->state().incoming(); }, 5000));
        speakerFallsQuiet();
    }
}

}  // namespace
