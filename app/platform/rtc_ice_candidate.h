#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// One ICE candidate line with the media section it belongs to.
struct RtcIceCandidate {
    QString candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;

    bool operator==(const RtcIceCandidate&) const = default;
};

}  // namespace zelmo
