#pragma once

#include "client_fixture.h"
#include "engine/binary_messenger.h"
#include "engine_testing/sound_probe.h"
#include "platform/webrtc_client.h"
#include "plugins/webrtc_plugin.h"
#include "ringlane/model/call_state.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelmo::ringlane::testing {

// A registered client whose calls get real media peers, speaking to the real WebRTC plug-in over an
// in-process messenger, against the stand-in with its media on. The client's microphone hears a
// 660 Hz tone played into the virtual microphone; the stand-in sends its 440 Hz tone back.
//
// Audio flows in real time, so the waits here are real (bounded, generous for a loaded machine);
// the client's timers stay on the fixture's manual clock.
class MediaCallFixture : public ClientFixture {
protected:
    static const QString kCallReportId;
    // Without processing the tone reaches the stand-in as it was played.
    static const AudioConstraints kPlainMicrophone;

    MediaCallFixture();
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<Call> placeCall(const AudioConstraints& microphone = kPlainMicrophone);
    // Has the stand-in place a call with media and answers it without trickle ICE; the answer goes
    // out once the client's candidates have settled on the manual clock.
    std::shared_ptr<Call> answerInboundCall(const AudioConstraints& microphone = kPlainMicrophone);
    // Every state the call goes through from now on, in order.
    void recordStates(Call& call);

    bool waitForState(const Call& call, CallState state, int timeoutMs = 8000);
    // Waits for the call's connection, then for its first decoded far-end audio.
    bool waitForRemoteAudio(const Call& call);
    telsim::SimMediaPeer* standInMedia(const Call& call) const { return server.callMedia(*call.callId); }

    // The mean power (dB) of the next `windows` 50 ms windows the stand-in decoded; none when they
    // did not arrive within a generous time.
    std::optional<double> standInLevelDb(const Call& call, int windows = 6);
    // Waits until a stretch of what the stand-in decodes is louder (or quieter) than `db`.
    bool waitForStandInLevel(const Call& call, bool louder, double db, int timeoutMs = 6000);
    // The loudest inbound audio level (0..1) the client's connection reports over `ms`.
    double loudestInboundLevel(const Call& call, int ms);
    // The loudest peak (0..1) played on the virtual speaker over `ms`.
    double loudestOnSpeaker(int ms);
    // The client's inbound audio statistics right now.
    Json inboundRtp(const Call& call);

    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    std::optional<plugins::WebRtcPlugin> plugin;
    std::optional<WebRtcClient> webRtc;
    std::optional<engine::testing::SoundProbe> microphoneTone;
    std::optional<engine::testing::SoundProbe> speakerMeter;
    std::vector<CallState> states;
};

}  // namespace zelmo::ringlane::testing
