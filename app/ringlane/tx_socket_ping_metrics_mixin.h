/*
 * Base class that leaves the connection's life to its subclass, which calls initializePingTracking
 * on opening, handlePingReceived for each ping and cleanPingIntervals at the end.
 */
#pragma once

#include "base/clock.h"
#include "ringlane/utils/stats/socket_connection_metrics.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace zelmo::ringlane {

// Watches the server's keep-alive pings of one connection and derives connection-quality figures.
class TxSocketPingMetricsMixin {
public:
    // Called on emitInitialMetrics and after each counted ping.
    std::function<void(const SocketConnectionMetrics&)> onMetricsUpdate;

    static bool isPingMessage(const QString& text);
    SocketConnectionMetrics calculateConnectionMetrics() const;

protected:
    explicit TxSocketPingMetricsMixin(Clock& clock) : m_clock(clock) {}
    ~TxSocketPingMetricsMixin() = default;

    void initializePingTracking();
    void cleanPingIntervals();
    void emitInitialMetrics();
    void handlePingReceived();
    void resetExpectedPingTimer();

private:
    // Caps both deques, so totalPings never exceeds 30 in the metrics.
    static constexpr std::size_t kKeptPings = 30;

    qint64 nowMs() const { return m_clock.now().toMSecsSinceEpoch(); }
    void emitMetrics();

    Clock& m_clock;
    std::deque<qint64> m_pingTimestamps;
    std::deque<qint64> m_pingIntervals;
    std::optional<qint64> m_lastPingTimestamp;
    // Stands in for the previous ping until the first one arrives.
    std::optional<qint64> m_connectionStartTimestamp;
    std::unique_ptr<Timer> m_expectedPingTimer;
    // Survives later pings; only cleanPingIntervals sets it back to zero.
    int m_missedPings = 0;
};

}  // namespace zelmo::ringlane
