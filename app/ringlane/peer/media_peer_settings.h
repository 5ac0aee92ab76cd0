#pragma once

#include "ringlane/model/tx_ice_server.h"
#include "ringlane/peer/audio_constraints.h"

#include <QList>
#include <QString>

#include <optional>

namespace zelmo::ringlane {

// What the client asks of the media peer it makes for one call.
struct MediaPeerSettings {
    QString sessionId;
    bool debug = false;
    bool trickleIce = false;
    std::optional<AudioConstraints> audioConstraints;
    QList<TxIceServer> iceServers;
};

}  // namespace zelmo::ringlane
