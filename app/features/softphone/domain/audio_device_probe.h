#pragma once

#include "platform/rtc_media_device.h"

#include <vector>

namespace zelmo {

// What a device probe found: the audio devices by kind, in the engine's order, and whether the
// microphone gave an audio track.
struct AudioDeviceProbe {
    std::vector<RtcMediaDevice> inputs;
    bool microphoneAvailable = false;
    std::vector<RtcMediaDevice> outputs;

    bool operator==(const AudioDeviceProbe&) const = default;
};

}  // namespace zelmo
