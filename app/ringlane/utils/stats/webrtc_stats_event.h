#pragma once

#include <QString>

namespace zelmo::ringlane {

// Connection events of the debug statistics stream.
enum class WebRTCStatsEvent {
    onIceGatheringStateChange,
    onIceConnectionStateChange,
    onSignalingStateChange,
    onIceCandidate,
    onTrack,
    onNegotiationNeeded,
};

// The text sent as "event", e.g. "onicecandidate".
QString wireText(WebRTCStatsEvent event);
// "WebRTCStatsEvent." followed by the value's name.
QString toString(WebRTCStatsEvent event);

}  // namespace zelmo::ringlane
