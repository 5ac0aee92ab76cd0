#pragma once

#include "platform/connectivity_client.h"

#include "state/provider.h"

namespace zelmo {

// The network-connectivity plug-in's client, made by the start-up on the engine's messenger. None
// before that (and in tests that play no plug-in): the telephony client then learns of a lost link
// only from its own socket.
inline const state::Provider<ConnectivityClient*> connectivityClientProvider{
    "connectivityClient", [](state::Ref&) -> ConnectivityClient* { return nullptr; }, state::global};

}  // namespace zelmo
