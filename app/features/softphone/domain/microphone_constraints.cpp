/*
 * Turns the state's audio settings into microphone constraints. The capture form is built from the
 * call form, so both carry the same processing, and only the former can name a device.
 */
#include "features/softphone/domain/microphone_constraints.h"

namespace zelmo {

Json MicrophoneConstraints::forCapture(const SoftphoneState& state, const std::optional<QString>& deviceId) {
    Json audio = forCall(state).toMap();
    if (deviceId) {
        audio["deviceId"] = deviceId->toStdString();
    }
    return audio;
}

ringlane::AudioConstraints MicrophoneConstraints::forCall(const SoftphoneState& state) {
    return ringlane::AudioConstraints{state.echoCancellation(), state.noiseCancellation().suppressesNoise(),
                                      state.autoGainControl()};
}

}  // namespace zelmo
