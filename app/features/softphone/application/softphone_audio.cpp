/*
 * Puts call tones, audio devices and stored microphone settings behind one object that can be used
 * before configure has run. Until then tone calls do nothing, storedSettings returns no changes
 * and the store methods succeed without writing. configure replaces the devices and the
 * preferences, but keeps an existing tone player.
 */
#include "features/softphone/application/softphone_audio.h"

#include "core/errors/app_failure.h"
#include "platform/preferences_store.h"

#include <QDebug>

#include <stdexcept>

namespace zelmo {
namespace {

const QString kNoiseModeKey = QStringLiteral("calling.noise_mode");
const QString kEchoCancellationKey = QStringLiteral("calling.echo_cancellation");
const QString kAutoGainControlKey = QStringLiteral("calling.auto_gain_control");

// Turns the store's false into the AppFailure that the store methods promise.
void requireWritten(bool written) {
    if (!written) {
        throw AppFailure::from(std::runtime_error("the preferences file could not be written"));
    }
}

}  // namespace

// Screens may read the device choices of a softphone that was never built (a test's fake).
SoftphoneAudio::SoftphoneAudio() : m_devices(std::make_unique<SoftphoneAudioDevices>(nullptr, Clock::system())) {}

SoftphoneAudio::~SoftphoneAudio() = default;

void SoftphoneAudio::configure(WebRtcClient* engine, PreferencesStore* preferences, AudioPlayerFactory makePlayer,
                               QString assetsFolder, Clock& clock, std::function<bool()> toneDue) {
    // The new object starts with no chosen input or output, and a reference obtained from
    // devices() earlier is no longer valid.
    m_devices = std::make_unique<SoftphoneAudioDevices>(engine, clock);
    m_preferences = preferences;
    if (!m_tones) {
        m_tones = std::make_unique<CallTonePlayer>(std::move(makePlayer), std::move(assetsFolder), clock, std::move(toneDue));
    }
}

// Tone calls after this do nothing, as before the first configuration.
void SoftphoneAudio::dispose() { m_tones.reset(); }

void SoftphoneAudio::prepareTone(CallTone tone) {
    if (m_tones) {
        m_tones->prepare(tone);
    }
}

void SoftphoneAudio::startTone(CallTone tone) {
    if (m_tones) {
        m_tones->start(tone);
    }
}

void SoftphoneAudio::stopTone() {
    if (m_tones) {
        m_tones->stop();
    }
}

// An unset echo or gain switch reads as on; a stored false is kept.
SoftphoneState::Changes SoftphoneAudio::storedSettings() const {
    if (!m_preferences) {
        return {};
    }
    return {.noiseCancellation = NoiseCancellationMode::fromWire(m_preferences->string(kNoiseModeKey)),
            .echoCancellation = m_preferences->boolean(kEchoCancellationKey).value_or(true),
            .autoGainControl = m_preferences->boolean(kAutoGainControlKey).value_or(true)};
}

void SoftphoneAudio::storeNoiseCancellation(const NoiseCancellationMode& mode) {
    // Without preferences the left side is already true, so no write is tried. The log line is
    // reached only when nothing failed.
    requireWritten(!m_preferences || m_preferences->setString(kNoiseModeKey, mode.wire()));
    qDebug().noquote() << QStringLiteral("Softphone audio processing mode: ") + mode.wire();
}

void SoftphoneAudio::storeEchoCancellation(bool enabled) {
    requireWritten(!m_preferences || m_preferences->setBoolean(kEchoCancellationKey, enabled));
}

void SoftphoneAudio::storeAutoGainControl(bool enabled) {
    requireWritten(!m_preferences || m_preferences->setBoolean(kAutoGainControlKey, enabled));
}

}  // namespace zelmo
