#pragma once

#include "platform/connectivity_client.h"

#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zelmo::ringlane {

// Follows the platform's connectivity monitor on behalf of the telephony client. The first report
// after the watch starts only sets the baseline; each later change tells whether a network is up.
class ConnectivityWatch {
public:
    // `onReport` receives every report of the monitor while the watch runs.
    explicit ConnectivityWatch(std::function<void(const QStringList& kinds)> onReport);
    ~ConnectivityWatch();
    ConnectivityWatch(const ConnectivityWatch&) = delete;
    ConnectivityWatch& operator=(const ConnectivityWatch&) = delete;

    // Watches this monitor from now on; the monitor may go first.
    void setMonitor(ConnectivityClient* monitor);
    // Starts watching, unless it already does or there is no monitor.
    void start();
    void stop();

    // Whether a network is up after this report of the kinds of network that are up ("wifi", "mobile",
    // "ethernet", ... or "none"); none for the baseline and for a report that changes nothing.
    std::optional<bool> observe(const QStringList& kinds);

private:
    std::function<void(const QStringList&)> m_onReport;
    QPointer<ConnectivityClient> m_monitor;
    QMetaObject::Connection m_subscription;
    std::optional<QSet<QString>> m_last;
};

}  // namespace zelmo::ringlane
