#pragma once

#include <QString>

namespace zelmo::ringlane {

// A remote candidate, already normalised, waiting until its call can take it.
struct PendingIceCandidate {
    QString callId;
    QString sdpMid;
    int sdpMLineIndex = 0;
    QString candidate;

    QString toString() const {
        return QStringLiteral("PendingIceCandidate(callId: %1, sdpMid: %2, sdpMLineIndex: %3, candidate: %4)")
            .arg(callId, sdpMid)
            .arg(sdpMLineIndex)
            .arg(candidate);
    }
};

}  // namespace zelmo::ringlane
