/*
 * Gives each connection event two texts: the all lower-case one that goes into the report's
 * messages, and the qualified enumerator name. The two switches are separate lists, so a new event
 * needs a case in both.
 */
#include "ringlane/utils/stats/webrtc_stats_event.h"

namespace zelmo::ringlane {

QString wireText(WebRTCStatsEvent event) {
    switch (event) {
    case WebRTCStatsEvent::onIceGatheringStateChange: return QStringLiteral("onicegatheringstatechange");
    case WebRTCStatsEvent::onIceConnectionStateChange: return QStringLiteral("oniceconnectionstatechange");
    case WebRTCStatsEvent::onSignalingStateChange: return QStringLiteral("onsignalingstatechange");
    case WebRTCStatsEvent::onIceCandidate: return QStringLiteral("onicecandidate");
    case WebRTCStatsEvent::onTrack: return QStringLiteral("ontrack");
    // Leaves the switch for the return below. With no default label a compiler can warn about an
    // enumerator that was forgotten, and a value outside the enumerators still yields a text.
    case WebRTCStatsEvent::onNegotiationNeeded: break;
    }
    return QStringLiteral("onnegotiationneeded");
}

QString toString(WebRTCStatsEvent event) {
    switch (event) {
    case WebRTCStatsEvent::onIceGatheringStateChange: return QStringLiteral("WebRTCStatsEvent.onIceGatheringStateChange");
    case WebRTCStatsEvent::onIceConnectionStateChange:
        return QStringLiteral("WebRTCStatsEvent.onIceConnectionStateChange");
    case WebRTCStatsEvent::onSignalingStateChange: return QStringLiteral("WebRTCStatsEvent.onSignalingStateChange");
    case WebRTCStatsEvent::onIceCandidate: return QStringLiteral("WebRTCStatsEvent.onIceCandidate");
    case WebRTCStatsEvent::onTrack: return QStringLiteral("WebRTCStatsEvent.onTrack");
    // Handled after the switch, as in wireText.
    case WebRTCStatsEvent::onNegotiationNeeded: break;
    }
    return QStringLiteral("WebRTCStatsEvent.onNegotiationNeeded");
}

}  // namespace zelmo::ringlane
