#pragma once

#include <QString>

namespace zelmo::ringlane {

// The "tag" of a debug statistics event.
enum class WebRTCStatsTag { connection, track };

QString wireText(WebRTCStatsTag tag);
// "WebRTCStatsTag." followed by the value's name.
QString toString(WebRTCStatsTag tag);

}  // namespace zelmo::ringlane
