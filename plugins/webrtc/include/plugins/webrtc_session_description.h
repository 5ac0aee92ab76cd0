#pragma once

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <QCborValue>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo::plugins {

using SessionDescriptionPtr = std::unique_ptr<GstWebRTCSessionDescription, decltype(&gst_webrtc_session_description_free)>;

// Conversions between webrtcbin's session descriptions and the channel's {sdp, type} maps.
class WebRtcSessionDescription {
public:
    // {sdp, type}, or null without a description.
    static QCborValue toCbor(const GstWebRTCSessionDescription* description);
    // Throws ChannelError "bad_description" for an unknown type or a text that is not an SDP with
    // at least one media section.
    static SessionDescriptionPtr fromCbor(const QCborValue& description);
    // The "a=mid" of a media section; empty when there is none.
    static QString midOf(const GstWebRTCSessionDescription* description, guint mlineIndex);
    // The payload number that a media section gives Opus.
    static std::optional<guint> opusPayloadOf(const GstWebRTCSessionDescription* description, guint mlineIndex);
    static std::optional<guint> mlineOf(const GstWebRTCSessionDescription* description, const QString& mid);
};

}  // namespace zelmo::plugins
