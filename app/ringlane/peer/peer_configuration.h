#pragma once

#include "base/json.h"
#include "ringlane/model/tx_ice_server.h"
#include "ringlane/peer/audio_constraints.h"

#include <QList>
#include <QString>

#include <optional>

namespace zelmo::ringlane {

// What a call's connection and microphone are asked for with: the ICE servers (the production list
// when none are given) with Plan B semantics, the offer/answer constraints, and the microphone's
// processing flags (the defaults when none are given).
class PeerConfiguration {
public:
    PeerConfiguration(QList<TxIceServer> iceServers, std::optional<AudioConstraints> audioConstraints)
        : m_iceServers(std::move(iceServers)), m_audioConstraints(std::move(audioConstraints)) {}

    Json connection() const;
    static Json offerConstraints();
    Json userMedia() const;
    // The first address of each ICE server the connection uses, for the log.
    QString iceServerSummary() const;

private:
    QList<TxIceServer> servers() const;

    QList<TxIceServer> m_iceServers;
    std::optional<AudioConstraints> m_audioConstraints;
};

}  // namespace zelmo::ringlane
