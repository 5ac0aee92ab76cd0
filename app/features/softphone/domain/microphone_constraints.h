#pragma once

#include "base/json.h"
#include "features/softphone/domain/softphone_state.h"
#include "ringlane/peer/audio_constraints.h"

#include <QString>

#include <optional>

namespace zelmo {

// The microphone processing the agent chose, in the two forms the softphone needs. Settings changed
// during a call apply from the next capture.
class MicrophoneConstraints {
public:
    MicrophoneConstraints() = delete;

    // For capturing the microphone directly: {echoCancellation, noiseSuppression, autoGainControl} and
    // "deviceId" when an input was chosen.
    static Json forCapture(const SoftphoneState& state, const std::optional<QString>& deviceId);
    // For the calls the telephony client places and answers (no device: the engine's selected input).
    static ringlane::AudioConstraints forCall(const SoftphoneState& state);
};

}  // namespace zelmo
