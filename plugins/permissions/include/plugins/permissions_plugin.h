/*
 * Declares the C entry point that registers the permissions plug-in.
 */
#pragma once

#include "engine_embedder.h"

extern "C" void zelmo_permissions_plugin_register(ZelmoPluginRegistrarRef registrar);
