/*
 * Returns a callable that builds a peer, applies its call report configuration and passes
 * ownership on; the clock is captured by reference and must outlive its use.
 */
#include "ringlane/peer/media_peer_factory.h"

#include "ringlane/peer/peer.h"

namespace zelmo::ringlane {

TelnyxClient::MediaPeerFactory makeMediaPeerFactory(WebRtcClient& webRtc, TelnyxClient& client, Clock& clock) {
    return [&webRtc, &client, &clock](TxSocket& socket, const MediaPeerSettings& settings) -> std::unique_ptr<MediaPeer> {
        auto peer = std::make_unique<Peer>(webRtc, socket, client, settings, clock);
        peer->setCallReportConfig();
        return peer;
    };
}

}  // namespace zelmo::ringlane
