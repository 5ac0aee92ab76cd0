#include "softphone_fixture.h"

#include "features/softphone/application/call_tone_player.h"
#include "testing/await.h"

#include <QCborArray>

namespace zelmo::testing {
namespace {

using namespace std::chrono_literals;

class AudioSettings : public SoftphoneFixture {};

TEST_F(AudioSettings, StoredSettingsAreLoadedAndChangesKept) {
    // A missing value and an unknown one such as "loud" both fall back to standard, while "off"
    // and "enhanced" are taken as they are.
    const struct {
        std::optional<QString> noise;
        NoiseCancellationMode mode;
    } stored[] = {{std::nullopt, NoiseCancellationMode::standard},
                  {QStringLiteral("loud"), NoiseCancellationMode::standard},
                  {QStringLiteral("off"), NoiseCancellationMode::off},
                  {QStringLiteral("enhanced"), NoiseCancellationMode::enhanced}};
    for (const auto& s : stored) {
        // Preferences last from one round to the next, so the case with nothing stored has to run
        // first, before the key is written.
        if (s.noise) {
            preferences->setString(QStringLiteral("calling.noise_mode"), *s.noise);
        }
        start();
        EXPECT_EQ(state().noiseCancellation(), s.mode) << s.noise.value_or(QStringLiteral("none")).toStdString();
        // Nothing has been stored for these two switches yet, so both must start switched on.
        EXPECT_TRUE(state().echoCancellation() && state().autoGainControl());
        // Dropping the container makes the next start() read the preferences again and not carry
        // on with the mode of the round before.
        container.reset();
    }

    start();
    await(controller().setNoiseCancellation(NoiseCancellationMode::enhanced));
    await(controller().setEchoCancellation(false));
    await(controller().setAutoGainControl(false));
    EXPECT_EQ(preferences->string(QStringLiteral("calling.noise_mode")), QStringLiteral("enhanced"));
    EXPECT_EQ(preferences->boolean(QStringLiteral("calling.echo_cancellation")), false);
    EXPECT_EQ(preferences->boolean(QStringLiteral("calling.auto_gain_control")), false);
    // The next capture uses them: enhanced suppresses noise exactly as standard does.
    connectReady();
    // back() picks the latest capture, the one made with the changed settings.
    const QCborMap audio = webRtcPlugin.callsTo(QStringLiteral("getUserMedia")).back().arguments
                               .value(QStringLiteral("constraints")).toMap().value(QStringLiteral("audio")).toMap();
    // The fallback given to toBool() is the value that would fail: a missing noiseSuppression
    // reads as false, a missing echoCancellation or autoGainControl as true. The checks therefore
    // also prove that the keys were sent.
    EXPECT_EQ(audio.value(QStringLiteral("noiseSuppression")).toBool(), true);
    EXPECT_EQ(audio.value(QStringLiteral("echoCancellation")).toBool(true), false);
    EXPECT_EQ(audio.value(QStringLiteral("autoGainControl")).toBool(true), false);

    // A new session keeps the stored settings.
    session().end();
    settle();
    EXPECT_EQ(state().noiseCancellation(), NoiseCancellationMode::enhanced);
    EXPECT_FALSE(state().echoCancellation());
}

TEST_F(AudioSettings, InCallControlsNeedACall) {
    start();
    connectReady();
    // A copy to compare with afterwards: with no call, the three controls must do nothing, neither
    // changing the state nor raising an error.
    const SoftphoneState before = state();
    controller().toggleMute();
    controller().toggleHold();
    controller().sendDigit(QStringLiteral("5"));
    EXPECT_EQ(state(), before);

    const QString callId = dial(QStringLiteral("+12125550101"));
    // answeredAt has no value while the other side is still ringing, so the controls are tried on
    // an answered call.
    ASSERT_TRUE(waitFor([&] { return state().call()->answeredAt().has_value(); }));
    // Mute and hold show in the state at once and are checked without waiting. What reaches the
    // server arrives later, so its digit and modify records are polled at the end.
    controller().toggleMute();
    EXPECT_TRUE(state().call()->isMuted());
    controller().toggleMute();
    EXPECT_FALSE(state().call()->isMuted());
    controller().toggleHold();
    EXPECT_TRUE(state().call()->isOnHold());
    controller().sendDigit(QStringLiteral("7"));
    EXPECT_TRUE(waitFor([&] { return !server.calls().at(callId).dtmf.empty(); }));
    EXPECT_TRUE(waitFor([&] { return !server.calls().at(callId).modifies.empty(); }));
}

TEST_F(AudioSettings, DevicesAndLoudspeaker) {
    start();
    // One device of each kind, so the probe has to sort them: audioinput belongs in the inputs and
    // audiooutput in the outputs.
    webRtcPlugin.devices = QCborArray{
        QCborMap{{QStringLiteral("deviceId"), QStringLiteral("mic-1")}, {QStringLiteral("label"), QStringLiteral("Headset")},
                 {QStringLiteral("kind"), QStringLiteral("audioinput")}, {QStringLiteral("isDefault"), true}},
        QCborMap{{QStringLiteral("deviceId"), QStringLiteral("out-1")}, {QStringLiteral("label"), QStringLiteral("Speakers")},
                 {QStringLiteral("kind"), QStringLiteral("audiooutput")}, {QStringLiteral("isDefault"), true}}};
    // Kept as a running task because the test has to move the clock before the probe can be
    // awaited to its end.
    auto probing = controller().probeAudioDevices();
    ASSERT_TRUE(waitFor([&] { return webRtcPlugin.countOf(QStringLiteral("getUserMedia")) == 1; }));
    advance(150ms);
    const AudioDeviceProbe probe = await(std::move(probing));
    EXPECT_TRUE(probe.microphoneAvailable);
    ASSERT_EQ(probe.inputs.size(), 1u);
    EXPECT_EQ(probe.inputs[0].label, QStringLiteral("Headset"));
    ASSERT_EQ(probe.outputs.size(), 1u);
    EXPECT_EQ(webRtcPlugin.countOf(QStringLiteral("mediaStreamDispose")), 1);  // let go again

    await(controller().selectAudioInput(QStringLiteral("mic-1")));
    await(controller().selectAudioOutput(QStringLiteral("out-1")));
    EXPECT_EQ(controller().selectedAudioInputId(), QStringLiteral("mic-1"));
    EXPECT_EQ(controller().selectedAudioOutputId(), QStringLiteral("out-1"));
    await(controller().setSpeakerphone(true));
    EXPECT_TRUE(state().speakerphoneEnabled());
    EXPECT_EQ(webRtcPlugin.countOf(QStringLiteral("setSpeakerphoneOn")), 1);

    // A capture that fails makes the probe return its default value and not throw, so the caller
    // sees no microphone and no devices.
    webRtcPlugin.failingMethod = QStringLiteral("getUserMedia");
    EXPECT_EQ(await(controller().probeAudioDevices()), AudioDeviceProbe());
    // A failed selection does throw, and the earlier choice stays: mic-1 is still selected and
    // mic-9 is not taken over.
    webRtcPlugin.failingMethod = QStringLiteral("selectAudioInput");
    EXPECT_ANY_THROW(await(controller().selectAudioInput(QStringLiteral("mic-9"))));
    EXPECT_EQ(controller().selectedAudioInputId(), QStringLiteral("mic-1"));
}

TEST_F(AudioSettings, AToneStoppedWhileLoadingStaysSilent) {
    start();
    connectReady();
    // Both gates close before the call rings, so neither the backend's registration nor the
    // loading of the tone can finish before the decline.
    repository->gates[QStringLiteral("registerInboundInvitation")].close();
    audio.loading.close();
    ring(QStringLiteral("+12125550108"), false);
    // Declined while the ring tone is still loading: it must never start.
    ASSERT_TRUE(waitFor([&] { return audio.loading.hasWaiters(); }));
    await(controller().declineIncoming());
    audio.loading.open();
    repository->gates[QStringLiteral("registerInboundInvitation")].open();
    settle();
    // One load and no play: the tone finished loading once the gate opened, and the result was
    // dropped because the call had been declined.
    EXPECT_EQ(audio.countOf(QStringLiteral("setSource")), 1);
    EXPECT_EQ(audio.countOf(QStringLiteral("play")), 0) << audio.trail().join(QStringLiteral(",")).toStdString();
    EXPECT_TRUE(audio.playing().isEmpty());
}

// The ringback loads while the backend registers the call, so it plays the moment the invite is out.
// Every play has a player of its own, and a load that waited over a second is not played (the player
// would stay silent): the start loads a new one.
TEST_F(AudioSettings, TheRingbackLoadsWhileTheCallIsRegistered) {
    const QString ringback = QString::fromLatin1(CallTonePlayer::kRingback);
    telsim::CallScript neverAnswers;
    // With no answer the call keeps ringing, so the ringback goes on until the test hangs up and
    // can be checked without a race.
    neverAnswers.answer = false;
    server.setOutgoingCallScript(neverAnswers);
    start();
    connectReady();
    // The two delays lie on either side of the one-second limit: after 0 ms the tone loaded ahead
    // is still used, after 1500 ms it is too old.
    for (const std::chrono::milliseconds registration : {0ms, 1500ms}) {
        SCOPED_TRACE(registration.count());
        // The recorded calls pile up over both rounds, so each round compares with the counts it
        // started from.
        const int players = audio.countOf(QStringLiteral("create"));
        const int loads = audio.countOf(QStringLiteral("setSource"));
        Gate& intent = repository->gates[QStringLiteral("registerOutboundIntent")];
        // Closed before dialling, so the registration can't finish. A new load seen while the gate
        // is shut must therefore have started ahead of the backend's answer.
        intent.close();
        // Held as a task, since awaiting it here would wait on a gate that is opened further down.
        QCoro::Task<> dialling = controller().dial(QStringLiteral("+12125550103"));
        ASSERT_TRUE(waitFor([&] { return audio.countOf(QStringLiteral("setSource")) == loads + 1; })) << "not loaded ahead";
        advance(registration);
        intent.open();
        await(std::move(dialling));
        ASSERT_TRUE(waitFor([&] { return audio.playing() == ringback; }));
        // After 0 ms the player loaded ahead is the one that plays, so one is created. After 1500
        // ms that one is passed over and a second is made, so the count grows by 2.
        EXPECT_EQ(audio.countOf(QStringLiteral("create")), players + (registration < 1s ? 1 : 2));
        // The call is ended and cleared so that the next round can dial. Silence is awaited as
        // well, or this ringback could be taken for the next one.
        await(controller().hangup());
        controller().clearFinishedCall();
        EXPECT_TRUE(waitFor([&] { return audio.playing().isEmpty(); }));
    }
}

}  // namespace
}  // namespace zelmo::testing
