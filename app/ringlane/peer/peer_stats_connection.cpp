/*
 * Reads the connection's local and remote descriptions and rebuilds each as the session
 * description type of this namespace, which the collectors expect.
 */
#include "ringlane/peer/peer_stats_connection.h"

namespace zelmo::ringlane {
namespace {

QCoro::Task<std::optional<RtcSessionDescription>> converted(QCoro::Task<std::optional<zelmo::RtcSessionDescription>> reading) {
    const std::optional<zelmo::RtcSessionDescription> description = co_await reading;
    // A connection without a description stays an empty optional rather than becoming a
    // description with empty text.
    if (!description) {
        co_return std::nullopt;
    }
    co_return RtcSessionDescription{description->type, description->sdp};
}

}  // namespace

QCoro::Task<std::optional<RtcSessionDescription>> PeerStatsConnection::localDescription() {
    return converted(m_connection->getLocalDescription());
}

QCoro::Task<std::optional<RtcSessionDescription>> PeerStatsConnection::remoteDescription() {
    return converted(m_connection->getRemoteDescription());
}

}  // namespace zelmo::ringlane
