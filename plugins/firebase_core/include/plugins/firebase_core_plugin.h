#pragma once

#include "engine_embedder.h"

extern "C" void zelmo_firebase_core_plugin_register(ZelmoPluginRegistrarRef registrar);
