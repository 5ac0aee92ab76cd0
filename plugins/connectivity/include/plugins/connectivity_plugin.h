#pragma once

#include "base/clock.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/plugin.h"
#include "native_plugin_entry_points.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace zelmo::plugins {

// Reports the kinds of connection the machine has: "wifi", "ethernet", "mobile", "bluetooth",
// "other", or just "none". Follows the system's network information when a backend for it loads
// (NetworkManager, GLib); otherwise it looks at the network interfaces every few seconds.
class ConnectivityPlugin : public engine::Plugin {
public:
    static constexpr std::chrono::seconds kPollInterval{5};

    ConnectivityPlugin(engine::BinaryMessenger& messenger, Clock& clock);
    ~ConnectivityPlugin() override;

    QStringList currentKinds() const;

private:
    void publishIfChanged();
    static QStringList kindsFromInterfaces();

    engine::MethodChannel m_methods;
    engine::EventChannel m_events;
    Clock& m_clock;
    bool m_systemBackend = false;
    std::unique_ptr<Timer> m_poll;
    std::shared_ptr<engine::EventSink> m_sink;
    QStringList m_lastKinds;
    QObject m_connections;  // ends the system notifications when the plug-in goes
};

}  // namespace zelmo::plugins
