#pragma once

#include <QString>

namespace zelmo::ringlane {

class SdpUtils {
public:
    // Announces trickle ICE in an outgoing description: the first "a=ice-options:" line becomes
    // "a=ice-options:trickle", or one is added after the origin line. Lines are split at CRLF only.
    static QString addTrickleIceCapability(const QString& sdp, bool useTrickleIce);
};

}  // namespace zelmo::ringlane
