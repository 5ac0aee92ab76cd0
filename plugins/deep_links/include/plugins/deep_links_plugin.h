/*
 * Declares the C entry point that registers the deep links plug-in.
 */
#pragma once

#include "engine_embedder.h"

extern "C" void zelmo_deep_links_plugin_register(ZelmoPluginRegistrarRef registrar);
