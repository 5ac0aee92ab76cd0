#pragma once

#include "platform/rtc_ice_candidate.h"
#include "platform/rtc_peer_connection.h"

#include <QString>

#include <memory>
#include <vector>

namespace zelmo::ringlane {

// The one media session of a peer, kept under the peer's own id. Remote candidates wait in it
// until the connection holds the far end's description.
struct MediaSession {
    QString sid;
    std::shared_ptr<RtcPeerConnection> peerConnection;
    bool remoteDescriptionSet = false;
    std::vector<RtcIceCandidate> remoteCandidates;
};

}  // namespace zelmo::ringlane
