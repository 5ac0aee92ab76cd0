#pragma once

#include "engine_embedder.h"

extern "C" void zelmo_webrtc_plugin_register(ZelmoPluginRegistrarRef registrar);
