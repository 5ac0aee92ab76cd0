/*
 * Gives the text for the single WebRTC environment, whatever argument is passed.
 */
#pragma once

#include <QString>

namespace zelmo::ringlane {

enum class WebRTCEnvironment { production };

inline QString webRtcEnvironmentText(WebRTCEnvironment) {
    return QStringLiteral("production");
}

}  // namespace zelmo::ringlane
