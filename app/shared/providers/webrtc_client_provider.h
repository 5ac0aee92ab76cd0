#pragma once

#include "platform/webrtc_client.h"

#include "state/provider.h"

namespace zelmo {

// The WebRTC plug-in's client, made by the start-up on the engine's messenger. None before that
// (and in tests that do not need media): calls then have no media peer and no microphone is found.
inline const state::Provider<WebRtcClient*> webRtcClientProvider{"webRtcClient",
                                                                 [](state::Ref&) -> WebRtcClient* { return nullptr; }, state::global};

}  // namespace zelmo
