#pragma once

#include "engine/binary_messenger.h"
#include "engine/plugin.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
struct ZelmoPluginRegistrarOpaque;

namespace zelmo::engine {

// What a plug-in receives at registration: the plug-in side of the messenger, a home for its
// objects, and a way to see top-level window events before the window does.
class PluginRegistrar {
public:
    // Gives the handled result, or nothing to let others (and the window) have the event.
    using TopLevelEventDelegate = std::function<std::optional<std::intptr_t>(void* window, QEvent* event)>;

    PluginRegistrar(QString pluginName, BinaryMessenger& messenger);

    static PluginRegistrar* fromRef(ZelmoPluginRegistrarOpaque* ref) { return reinterpret_cast<PluginRegistrar*>(ref); }
    ZelmoPluginRegistrarOpaque* toRef() { return reinterpret_cast<ZelmoPluginRegistrarOpaque*>(this); }

    const QString& pluginName() const { return m_pluginName; }
    BinaryMessenger& messenger() { return m_messenger; }

    void addPlugin(std::unique_ptr<Plugin> plugin) { m_plugins.push_back(std::move(plugin)); }
    void setTopLevelEventDelegate(TopLevelEventDelegate delegate) { m_delegate = std::move(delegate); }
    std::optional<std::intptr_t> offerTopLevelEvent(void* window, QEvent* event) const;

private:
    QString m_pluginName;
    BinaryMessenger& m_messenger;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    TopLevelEventDelegate m_delegate;
};

}  // namespace zelmo::engine
