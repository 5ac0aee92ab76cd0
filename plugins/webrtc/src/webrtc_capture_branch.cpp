/*
 * Builds the chain that captures a microphone and turns it into Opus RTP packets, with voice
 * processing in the middle if the stream asks for it. The payloader's output stays unlinked here;
 * the peer connection links it to webrtcbin later. Element names carry the stream id, so single
 * elements can be found again and the whole branch removed by prefix.
 */
#include "plugins/webrtc_capture_branch.h"

#include "plugins/gst_elements.h"

namespace zelmo::plugins {

void WebRtcCaptureBranch::build(GstElement* pipeline, const WebRtcLocalStream& stream, const QString& echoProbe) {
    GstElement* source = GstElements::make("pulsesrc", elementName(stream.id(), "source"));
    // With the property left unset, the PulseAudio server picks its default source.
    if (!stream.inputDevice().isEmpty()) {
        g_object_set(source, "device", stream.inputDevice().toUtf8().constData(), nullptr);
    }
    GstElement* format = GstElements::make("capsfilter", elementName(stream.id(), "format"));
    GstElements::setCaps(format, "audio/x-raw,rate=48000,channels=1");
    GstElement* mute = GstElements::make("volume", elementName(stream.id(), "mute"));
    g_object_set(mute, "mute", !stream.sendsSound(), nullptr);
    GstElement* encoder = GstElements::make("opusenc", elementName(stream.id(), "encoder"));
    gst_util_set_object_arg(G_OBJECT(encoder), "audio-type", "voice");

    GstElements::chain(pipeline, {source, GstElements::make("audioconvert", elementName(stream.id(), "convert")),
                                  GstElements::make("audioresample", elementName(stream.id(), "resample")), format});
    // The tail that mute is linked to: the format filter, or the dsp element if there is one.
    GstElement* processed = format;
    const WebRtcLocalStream::Processing& processing = stream.processing();
    if (processing.any()) {
        GstElement* dsp = GstElements::make("webrtcdsp", elementName(stream.id(), "dsp"));
        // The probe name must be that of the webrtcechoprobe in the playback chain, whose signal
        // serves as the echo reference.
        g_object_set(dsp, "probe", echoProbe.toUtf8().constData(), "echo-cancel", gboolean(processing.echoCancellation), "noise-suppression",
                     gboolean(processing.noiseSuppression), "gain-control", gboolean(processing.autoGainControl), nullptr);
        GstElements::chain(pipeline, {dsp});
        gst_element_link(format, dsp);
        processed = dsp;
    }
    // The level meter comes after mute, so a muted stream measures as silence.
    GstElements::chain(pipeline, {mute, GstElements::make("level", elementName(stream.id(), "level")),
                                  GstElements::make("audioconvert", elementName(stream.id(), "encoder-format")),
                                  encoder, GstElements::make("rtpopuspay", elementName(stream.id(), "pay"))});
    gst_element_link(processed, mute);
}

// Stream "abc" and part "mute" give "tx-abc-mute"; an empty part gives "tx-abc-", the prefix of
// the whole branch.
QString WebRtcCaptureBranch::elementName(const QString& streamId, const char* part) {
    return QStringLiteral("tx-") + streamId + QLatin1Char('-') + QLatin1String(part);
}

}  // namespace zelmo::plugins
