#pragma once

#include "base/clock.h"
#include "ringlane/telnyx_client.h"

namespace zelmo {
class WebRtcClient;
}

namespace zelmo::ringlane {

// The client's real media peers: each call's peer speaks to the WebRTC plug-in through `webRtc`,
// which, like `client`, must outlive the calls.
TelnyxClient::MediaPeerFactory makeMediaPeerFactory(WebRtcClient& webRtc, TelnyxClient& client,
                                                    Clock& clock = Clock::system());

}  // namespace zelmo::ringlane
