#pragma once

#include "platform/rtc_peer_connection.h"
#include "ringlane/utils/stats/stats_peer_connection.h"

#include <memory>

namespace zelmo::ringlane {

// Lets the statistics collectors read a call's connection: its statistics, configuration and
// descriptions. Once the connection is closed its statistics answer empty without a plug-in call.
class PeerStatsConnection final : public StatsPeerConnection {
public:
    explicit PeerStatsConnection(std::shared_ptr<RtcPeerConnection> connection) : m_connection(std::move(connection)) {}

    QCoro::Task<RtcStatsReport> getStats() override { return m_connection->getStats(); }
    Json configuration() const override { return m_connection->configuration(); }
    QCoro::Task<std::optional<RtcSessionDescription>> localDescription() override;
    QCoro::Task<std::optional<RtcSessionDescription>> remoteDescription() override;

private:
    std::shared_ptr<RtcPeerConnection> m_connection;
};

}  // namespace zelmo::ringlane
