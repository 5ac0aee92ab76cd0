/*
 * Maps a statistics tag to text; the prefixed form is built on the bare one, so both change
 * together.
 */
#include "ringlane/utils/stats/webrtc_stats_tag.h"

namespace zelmo::ringlane {

QString wireText(WebRTCStatsTag tag) {
    return tag == WebRTCStatsTag::track ? QStringLiteral("track") : QStringLiteral("connection");
}

QString toString(WebRTCStatsTag tag) {
    return QStringLiteral("WebRTCStatsTag.") + wireText(tag);
}

}  // namespace zelmo::ringlane
