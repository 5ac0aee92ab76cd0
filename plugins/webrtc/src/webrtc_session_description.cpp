/*
 * Converts session descriptions between the channel's maps of "type" and "sdp" and GStreamer's own
 * structure, and looks up details in their media sections. Incoming text is checked before a
 * description is made from it, and bad input is thrown as bad_description. The lookups translate
 * between a section's index and its mid and find the Opus payload number; they accept a missing
 * description and then return an empty result.
 */
#include "plugins/webrtc_session_description.h"

#include "engine/channel_error.h"

#include <QCborMap>

namespace zelmo::plugins {
namespace {

engine::ChannelError badDescription(const QString& why) { return engine::ChannelError(QStringLiteral("bad_description"), why); }

}  // namespace

// No description, or one without SDP, becomes a CBOR null, so a caller can pass on a side that has
// not been set yet.
QCborValue WebRtcSessionDescription::toCbor(const GstWebRTCSessionDescription* description) {
    if (!description || !description->sdp) {
        return QCborValue(QCborValue::Null);
    }
    // This text is allocated by GStreamer and belongs to the caller; it is copied into the map
    // before being freed.
    gchar* text = gst_sdp_message_as_text(description->sdp);
    QCborMap out{{QStringLiteral("sdp"), QString::fromUtf8(text)},
                 {QStringLiteral("type"), QString::fromUtf8(gst_webrtc_sdp_type_to_string(description->type))}};
    g_free(text);
    return out;
}

// Builds a description that the returned pointer owns and frees. Missing or non-text fields read
// as empty strings, so they fail the type check or the "v=0" check and need no test of their own.
SessionDescriptionPtr WebRtcSessionDescription::fromCbor(const QCborValue& description) {
    const QString type = description[QStringLiteral("type")].toString();
    const QString sdp = description[QStringLiteral("sdp")].toString();
    GstWebRTCSDPType sdpType;
    if (type == QLatin1String("offer")) {
        sdpType = GST_WEBRTC_SDP_TYPE_OFFER;
    } else if (type == QLatin1String("answer")) {
        sdpType = GST_WEBRTC_SDP_TYPE_ANSWER;
    } else if (type == QLatin1String("pranswer")) {
        sdpType = GST_WEBRTC_SDP_TYPE_PRANSWER;
    } else {
        throw badDescription(QStringLiteral("unknown description type"));
    }
    // The SDP parser accepts almost any text, so a description must at least look like one.
    if (!sdp.startsWith(QLatin1String("v=0"))) {
        throw badDescription(QStringLiteral("not an SDP text"));
    }
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new(&message);
    // Kept in a variable because the parser reads through a raw pointer into it. The length passed
    // along counts UTF-8 bytes, which can be more than the characters in the string.
    const QByteArray bytes = sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(bytes.constData()), static_cast<guint>(bytes.size()), message) !=
            GST_SDP_OK ||
        gst_sdp_message_medias_len(message) == 0) {
        // Until the description below takes it over, the message belongs to this function and must
        // be freed before throwing. Text that parses but has no media section is refused here as
        // well.
        gst_sdp_message_free(message);
        throw badDescription(QStringLiteral("unreadable SDP"));
    }
    // Ownership of the message passes to the new description, so it must not be freed separately
    // from here on.
    return SessionDescriptionPtr(gst_webrtc_session_description_new(sdpType, message), &gst_webrtc_session_description_free);
}

// Gives the mid of the media section at this index, or an empty string if the index is out of
// range or the section has no mid attribute.
QString WebRtcSessionDescription::midOf(const GstWebRTCSessionDescription* description, guint mlineIndex) {
    if (!description || !description->sdp || mlineIndex >= gst_sdp_message_medias_len(description->sdp)) {
        return {};
    }
    const GstSDPMedia* media = gst_sdp_message_get_media(description->sdp, mlineIndex);
    return QString::fromUtf8(gst_sdp_media_get_attribute_val(media, "mid"));
}

// Finds the payload number that one media section assigns to Opus, taking the first usable rtpmap
// entry.
std::optional<guint> WebRtcSessionDescription::opusPayloadOf(const GstWebRTCSessionDescription* description, guint mlineIndex) {
    if (!description || !description->sdp || mlineIndex >= gst_sdp_message_medias_len(description->sdp)) {
        return std::nullopt;
    }
    const GstSDPMedia* media = gst_sdp_message_get_media(description->sdp, mlineIndex);
    for (guint i = 0; i < gst_sdp_media_attributes_len(media); ++i) {
        const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(media, i);
        // "a=rtpmap:<payload> opus/48000/2"
        const QString value = QString::fromUtf8(attribute->value);
        // For "111 opus/48000/2" the part after the first space is "opus/48000/2", which matches,
        // and the part before it gives 111. Encoding names are not case-sensitive, so
        // "OPUS/48000/2" matches too.
        if (g_strcmp0(attribute->key, "rtpmap") == 0 && value.section(QLatin1Char(' '), 1).startsWith(QLatin1String("opus/"), Qt::CaseInsensitive)) {
            bool numeric = false;
            const uint payload = value.section(QLatin1Char(' '), 0, 0).toUInt(&numeric);
            // RTP payload types have 7 bits, so 127 is the highest. An entry with a larger or
            // unreadable number is skipped and the search goes on.
            if (numeric && payload < 128) {
                return payload;
            }
        }
    }
    return std::nullopt;
}

// The reverse of midOf(): with the mids "0" and "audio", looking for "audio" gives 1. The first
// match wins, and no match gives nullopt, which keeps it distinct from the valid index 0.
std::optional<guint> WebRtcSessionDescription::mlineOf(const GstWebRTCSessionDescription* description, const QString& mid) {
    if (!description || !description->sdp) {
        return std::nullopt;
    }
    for (guint i = 0; i < gst_sdp_message_medias_len(description->sdp); ++i) {
        // A section without a mid compares as an empty string, so an empty mid finds the first
        // such section.
        if (midOf(description, i) == mid) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace zelmo::plugins
