// The eight plug-ins that are libraries of their own, as one stub library: each entry point logs
// that it was reached and with which plug-in's registrar.

#include "native_plugin_entry_points.h"
#include "stub_log.h"
#include "stub_registrar.h"

namespace {
void reached(const char* entryPoint, ZelmoPluginRegistrarRef registrar) {
    zelmo::host::win32::testing::StubLog::write(std::string("plugin ") + entryPoint + " " + registrar->pluginName);
}
}  // namespace

void zelmo_deep_links_plugin_register(ZelmoPluginRegistrarRef registrar) { reached("deep_links", registrar); }
void zelmo_connectivity_plugin_register(ZelmoPluginRegistrarRef registrar) { reached("connectivity", registrar); }
void zelmo_file_saver_plugin_register(ZelmoPluginRegistrarRef registrar) { reached("file_saver", registrar); }
void zelmo_secure_storage_plugin_register(ZelmoPluginRegistrarRef registrar) { reached("secure_storage", registrar); }
void zelmo_webrtc_plugin_register(ZelmoPluginRegistrarRef registrar) { reached("webrtc", registrar); }
void zelmo_audio_player_plugin_register(ZelmoPluginRegistrarRef registrar) { reached("audio_player", registrar); }
void zelmo_permissions_plugin_register(ZelmoPluginRegistrarRef registrar) { reached("permissions", registrar); }
void zelmo_url_launcher_plugin_register(ZelmoPluginRegistrarRef registrar) { reached("url_launcher", registrar); }
