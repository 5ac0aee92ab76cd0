#pragma once

#include "ringlane/model/default_config.h"
#include "ringlane/model/tx_ice_server.h"
#include "ringlane/peer/audio_constraints.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo::ringlane {

// What the client asks of the media peer it makes for one call.
struct MediaPeerSettings {
    QString sessionId;
    bool debug = false;
    bool trickleIce = false;
    std::optional<AudioConstraints> audioConstraints;
    QList<TxIceServer> iceServers;
    // Without trickle ICE only local candidates naming one of these hosts count as gathering
    // progress: the provider's STUN and TURN servers.
    QStringList providerIceHosts{DefaultConfig::stunHost(), DefaultConfig::turnHost()};
};

}  // namespace zelmo::ringlane
