#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "features/softphone/domain/audio_device_probe.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

class WebRtcClient;

// The softphone's way to the media engine's microphone and audio devices, and the devices chosen this
// run. Without an engine every capture fails and every choice is refused.
class SoftphoneAudioDevices {
public:
    SoftphoneAudioDevices(WebRtcClient* webRtc, Clock& clock) : m_webRtc(webRtc), m_clock(clock) {}

    // Captures the microphone with `audio` (the capture constraints) and lets it go again; the
    // engine's failure passes through.
    QCoro::Task<> captureAndRelease(Json audio);
    // Never throws: a failed probe finds nothing.
    QCoro::Task<AudioDeviceProbe> probe(Json audio);
    // The engine's failure passes through; the choice is kept only on success.
    QCoro::Task<> selectInput(QString deviceId);
    QCoro::Task<> selectOutput(QString deviceId);
    QCoro::Task<> setSpeakerphone(bool enabled);

    const std::optional<QString>& selectedInputId() const { return m_selectedInputId; }
    const std::optional<QString>& selectedOutputId() const { return m_selectedOutputId; }
    WebRtcClient* engine() const { return m_webRtc; }

private:
    WebRtcClient& requireEngine() const;

    WebRtcClient* m_webRtc;
    Clock& m_clock;
    std::optional<QString> m_selectedInputId;
    std::optional<QString> m_selectedOutputId;
};

}  // namespace zelmo
