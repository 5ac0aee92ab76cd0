#pragma once

#include "plugins/webrtc_audio_level.h"

#include <QCborArray>
#include <QString>

#include <gst/gst.h>

#include <vector>

namespace zelmo::plugins {

// Maps webrtcbin's statistics to the standard report types and names. What webrtcbin cannot
// measure is left out, except the audio levels, which come from the connection's own level
// meters: the received audio's on "inbound-rtp", each captured stream's on a "media-source".
class WebRtcStatsReport {
public:
    struct Source {
        QString streamId;
        QString trackId;
        const WebRtcAudioLevel* level = nullptr; // null before the first measurement
    };
    struct Levels {
        const WebRtcAudioLevel* inbound = nullptr;
        std::vector<Source> sources;
    };

    static QCborArray fromGst(const GstStructure* stats, const Levels& levels);
};

}  // namespace zelmo::plugins
