#pragma once

#include <QString>

namespace zelmo::ringlane {

// The signalling region; `auto` leaves the signalling host as configured.
enum class Region { autoRegion };

inline QString regionText(Region) {
    return QStringLiteral("AUTO");
}

}  // namespace zelmo::ringlane
