#pragma once

#include "engine_embedder.h"

#include <string>

// The stub engine's registrar, shared with the stub plug-ins so they can log whose registrar
// reached them.
struct ZelmoPluginRegistrarOpaque {
    std::string pluginName;
};
