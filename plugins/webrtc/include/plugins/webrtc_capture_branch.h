#pragma once

#include "plugins/webrtc_local_stream.h"

#include <QString>

#include <gst/gst.h>

namespace zelmo::plugins {

// The capture of one local stream inside a connection's pipeline:
// pulsesrc → 48 kHz mono → webrtcdsp (only when some processing is on) → volume "mute" (silence
// while the track is disabled or stopped) → level → Opus → RTP "pay".
class WebRtcCaptureBranch {
public:
    // Adds the branch, not started and with its payloader not linked yet. `echoProbe` names the
    // webrtcechoprobe of the connection's playback, the echo canceller's reference.
    static void build(GstElement* pipeline, const WebRtcLocalStream& stream, const QString& echoProbe);
    // The name of one of its elements: "source", "mute", "level" or "pay"; all its names start
    // with elementName(streamId, "").
    static QString elementName(const QString& streamId, const char* part);
};

}  // namespace zelmo::plugins
