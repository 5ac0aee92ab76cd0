#pragma once

#include <QString>

namespace zelmo {

// A session description as the WebRTC plug-in gives and takes it; `type` is "offer" or "answer".
struct RtcSessionDescription {
    QString sdp;
    QString type;

    bool operator==(const RtcSessionDescription&) const = default;
};

}  // namespace zelmo
