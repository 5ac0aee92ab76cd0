/*
 * Gives a plug-in its name and messenger, and offers top-level events to its delegate; with no
 * delegate set, the event counts as unhandled.
 */
#include "engine/plugin_registrar.h"

namespace zelmo::engine {

PluginRegistrar::PluginRegistrar(QString pluginName, BinaryMessenger& messenger)
    : m_pluginName(std::move(pluginName)), m_messenger(messenger) {}

std::optional<std::intptr_t> PluginRegistrar::offerTopLevelEvent(void* window, QEvent* event) const {
    return m_delegate ? m_delegate(window, event) : std::nullopt;
}

}  // namespace zelmo::engine
