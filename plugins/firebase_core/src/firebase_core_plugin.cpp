#include "plugins/firebase_core_plugin.h"

// Push messaging is a mobile matter: on the desktop the application never starts it, so the
// plug-in takes its registration and opens no channel.
extern "C" void zelmo_firebase_core_plugin_register(ZelmoPluginRegistrarRef) {}
