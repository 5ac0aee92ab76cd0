#pragma once

#include "state/provider.h"

#include <functional>

namespace zelmo {

// Asks the platform to end the application: the start-up puts the engine's close request here (the
// host then closes its window and ends). Without an engine there is nothing to close.
inline const state::Provider<std::function<void()>> appCloseRequestProvider{
    "appCloseRequest", [](state::Ref&) -> std::function<void()> { return [] {}; }, state::global};

}  // namespace zelmo
