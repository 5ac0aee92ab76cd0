#pragma once

#include "ringlane/model/tx_server_configuration.h"

#include "state/provider.h"

namespace zelmo {

// Where the telephony client connects: the deployment's signalling server. Tests point it at the
// in-process stand-in.
inline const state::Provider<ringlane::TxServerConfiguration> telephonyServerProvider{
    "telephonyServer", [](state::Ref&) { return ringlane::TxServerConfiguration::production(); }, state::global};

}  // namespace zelmo
