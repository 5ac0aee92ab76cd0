#pragma once

#include "engine_embedder.h"

namespace zelmo::host {

// Registers the nine native plug-ins with the engine, each under its own name, in this order:
// deep links, network connectivity, file saving, Firebase core, secure storage, WebRTC, audio
// playback, permissions, URL launching.
void registerNativePlugins(ZelmoEngineRef engine);

}  // namespace zelmo::host
