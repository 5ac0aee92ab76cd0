/*
 * Translates webrtcbin's state notifications into the spelling that browser WebRTC code uses. Both
 * functions take the GObject property name, such as "ice-gathering-state": one turns it into an
 * event type in camel case, the other turns the property's enum number into a state string. They
 * keep no state and can be called in either order, but a new property has to be added to both.
 */
#include "plugins/webrtc_state_names.h"

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

namespace zelmo::plugins {

QString WebRtcStateNames::eventType(const QString& property) {
    if (property == QLatin1String("signaling-state")) {
        return QStringLiteral("signalingState");
    }
    if (property == QLatin1String("ice-gathering-state")) {
        return QStringLiteral("iceGatheringState");
    }
    if (property == QLatin1String("ice-connection-state")) {
        return QStringLiteral("iceConnectionState");
    }
    // Every name not matched above ends up here, "connection-state" as well as an unknown one.
    // state() is stricter: it compares "connection-state" explicitly and has no string for an
    // unknown property.
    return QStringLiteral("connectionState");
}

// The property has to be examined before the number, because the GStreamer enums reuse the same
// values: 1 is "closed" for signalling, "gathering" for ICE gathering, "checking" for the ICE
// connection and "connecting" for the peer connection.
QString WebRtcStateNames::state(const QString& property, int value) {
    if (property == QLatin1String("signaling-state")) {
        switch (value) {
        case GST_WEBRTC_SIGNALING_STATE_STABLE: return QStringLiteral("stable");
        case GST_WEBRTC_SIGNALING_STATE_CLOSED: return QStringLiteral("closed");
        case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER: return QStringLiteral("have-local-offer");
        case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER: return QStringLiteral("have-remote-offer");
        case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER: return QStringLiteral("have-local-pranswer");
        case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER: return QStringLiteral("have-remote-pranswer");
        }
    } else if (property == QLatin1String("ice-gathering-state")) {
        switch (value) {
        case GST_WEBRTC_ICE_GATHERING_STATE_NEW: return QStringLiteral("new");
        case GST_WEBRTC_ICE_GATHERING_STATE_GATHERING: return QStringLiteral("gathering");
        case GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE: return QStringLiteral("complete");
        }
    } else if (property == QLatin1String("ice-connection-state")) {
        switch (value) {
        case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return QStringLiteral("new");
        case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return QStringLiteral("checking");
        case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return QStringLiteral("connected");
        case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return QStringLiteral("completed");
        case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return QStringLiteral("failed");
        case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return QStringLiteral("disconnected");
        case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return QStringLiteral("closed");
        }
    } else if (property == QLatin1String("connection-state")) {
        // This enum is not interchangeable with the ICE connection one: 3 is "disconnected" here
        // but "completed" there.
        switch (value) {
        case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return QStringLiteral("new");
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return QStringLiteral("connecting");
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return QStringLiteral("connected");
        case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return QStringLiteral("disconnected");
        case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return QStringLiteral("failed");
        case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return QStringLiteral("closed");
        }
    }
    // Reached for an unknown property and also for an unlisted number, since the switches have no
    // default. The result is a null QString, which callers can test with isEmpty().
    return {};
}

}  // namespace zelmo::plugins
