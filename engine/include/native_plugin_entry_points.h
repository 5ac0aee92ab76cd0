#ifndef ZELMO_NATIVE_PLUGIN_ENTRY_POINTS_H
#define ZELMO_NATIVE_PLUGIN_ENTRY_POINTS_H

/*
 * The registration entry points of the nine native plug-ins. Plain C over the engine's C interface
 * only, so every host (also the Win32 one, where the plug-ins are DLLs) can register them without
 * the plug-ins' own headers. Each takes the registrar the engine gave for the plug-in's name.
 */

#include "engine_embedder.h"

#ifdef __cplusplus
extern "C" {
#endif

void zelmo_deep_links_plugin_register(ZelmoPluginRegistrarRef registrar);
void zelmo_connectivity_plugin_register(ZelmoPluginRegistrarRef registrar);
void zelmo_file_saver_plugin_register(ZelmoPluginRegistrarRef registrar);
void zelmo_firebase_core_plugin_register(ZelmoPluginRegistrarRef registrar);
void zelmo_secure_storage_plugin_register(ZelmoPluginRegistrarRef registrar);
void zelmo_webrtc_plugin_register(ZelmoPluginRegistrarRef registrar);
void zelmo_audio_player_plugin_register(ZelmoPluginRegistrarRef registrar);
void zelmo_permissions_plugin_register(ZelmoPluginRegistrarRef registrar);
void zelmo_url_launcher_plugin_register(ZelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
