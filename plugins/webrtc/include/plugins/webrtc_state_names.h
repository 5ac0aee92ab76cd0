#pragma once

#include <QString>

namespace zelmo::plugins {

// The channel's names for webrtcbin's four state properties ("signaling-state",
// "ice-gathering-state", "ice-connection-state", "connection-state") and their values.
class WebRtcStateNames {
public:
    static QString eventType(const QString& property);
    static QString state(const QString& property, int value);
};

}  // namespace zelmo::plugins
