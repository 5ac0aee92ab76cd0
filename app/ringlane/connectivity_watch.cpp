#include "ringlane/connectivity_watch.h"

namespace zelmo::ringlane {

ConnectivityWatch::ConnectivityWatch(std::function<void(const QStringList& kinds)> onReport)
    : m_onReport(std::move(onReport)) {}

ConnectivityWatch::~ConnectivityWatch() { stop(); }

void ConnectivityWatch::setMonitor(ConnectivityClient* monitor) {
    stop();
    m_monitor = monitor;
    start();
}

void ConnectivityWatch::start() {
    if (!m_monitor || m_subscription) {
        return;
    }
    m_subscription = QObject::connect(m_monitor.data(), &ConnectivityClient::changed,
                                      [this](const QStringList& kinds) { m_onReport(kinds); });
    // Listening anew reports the kinds of the moment first, which only sets the baseline.
    m_monitor->watch();
}

void ConnectivityWatch::stop() {
    QObject::disconnect(m_subscription);
    m_subscription = {};
    m_last.reset();
}

std::optional<bool> ConnectivityWatch::observe(const QStringList& kinds) {
    const QSet<QString> now(kinds.begin(), kinds.end());
    if (!m_last || now == *m_last) {
        m_last = now;
        return std::nullopt;
    }
    m_last = now;
    // Any link that comes back is a return, Ethernet or VPN as much as Wi-Fi or mobile: a desk PC on
    // a cable would otherwise keep its calls dropped until they time out.
    return !now.isEmpty() && !now.contains(QStringLiteral("none"));
}

}  // namespace zelmo::ringlane
