#pragma once

#include "base/clock.h"
#include "features/softphone/application/call_tone_player.h"
#include "features/softphone/application/softphone_audio_devices.h"
#include "features/softphone/domain/noise_cancellation_mode.h"
#include "features/softphone/domain/softphone_state.h"

#include <QString>

#include <functional>
#include <memory>

namespace zelmo {

class PreferencesStore;
class WebRtcClient;

// The softphone's audio around its calls: the media engine's devices, the microphone processing the
// agent keeps in the preferences, and the ring tones.
class SoftphoneAudio {
public:
    // Devices without an engine, no stored settings and no tones until configured.
    SoftphoneAudio();
    ~SoftphoneAudio();
    SoftphoneAudio(const SoftphoneAudio&) = delete;
    SoftphoneAudio& operator=(const SoftphoneAudio&) = delete;

    // `toneDue` is asked right before a loaded tone plays. The tones are made once; the devices and the
    // preferences follow each configuration.
    void configure(WebRtcClient* engine, PreferencesStore* preferences, AudioPlayerFactory makePlayer, QString assetsFolder,
                   Clock& clock, std::function<bool()> toneDue);
    // No tone plays any more.
    void dispose();

    SoftphoneAudioDevices& devices() { return *m_devices; }
    const SoftphoneAudioDevices& devices() const { return *m_devices; }

    void prepareTone(CallTone tone);
    void startTone(CallTone tone);
    void stopTone();

    // The stored microphone processing, defaults where nothing is stored.
    SoftphoneState::Changes storedSettings() const;
    // Each throws an AppFailure when the preferences cannot be written.
    void storeNoiseCancellation(const NoiseCancellationMode& mode);
    void storeEchoCancellation(bool enabled);
    void storeAutoGainControl(bool enabled);

private:
    std::unique_ptr<SoftphoneAudioDevices> m_devices;
    PreferencesStore* m_preferences = nullptr;
    std::unique_ptr<CallTonePlayer> m_tones;
};

}  // namespace zelmo
