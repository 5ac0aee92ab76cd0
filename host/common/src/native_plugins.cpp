/*
 * Walks a fixed table and gives each register function the registrar the engine keeps under that
 * plug-in's name.
 */
#include "host/native_plugins.h"

#include "native_plugin_entry_points.h"

namespace zelmo::host {

void registerNativePlugins(ZelmoEngineRef engine) {
    const struct {
        const char* name;
        void (*registerWith)(ZelmoPluginRegistrarRef);
    } plugins[] = {
        {"deep_links", zelmo_deep_links_plugin_register},
        {"connectivity", zelmo_connectivity_plugin_register},
        {"file_saver", zelmo_file_saver_plugin_register},
        {"firebase_core", zelmo_firebase_core_plugin_register},
        {"secure_storage", zelmo_secure_storage_plugin_register},
        {"webrtc", zelmo_webrtc_plugin_register},
        {"audio_player", zelmo_audio_player_plugin_register},
        {"permissions", zelmo_permissions_plugin_register},
        {"url_launcher", zelmo_url_launcher_plugin_register},
    };
    // Table order is registration order, and registrars are offered top-level events in that
    // order, so moving an entry can change which plug-in handles an event. Names must differ, or
    // two plug-ins would share a registrar.
    for (const auto& plugin : plugins) {
        plugin.registerWith(zelmo_engine_get_registrar_for_plugin(engine, plugin.name));
    }
}

}  // namespace zelmo::host
