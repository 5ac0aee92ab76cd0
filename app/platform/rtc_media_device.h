#pragma once

#include <QString>

namespace zelmo {

// An audio device the WebRTC plug-in can capture from or play to; `kind` is "audioinput" or
// "audiooutput".
struct RtcMediaDevice {
    QString deviceId;
    QString label;
    QString kind;
    bool isDefault = false;

    bool operator==(const RtcMediaDevice&) const = default;
};

}  // namespace zelmo
