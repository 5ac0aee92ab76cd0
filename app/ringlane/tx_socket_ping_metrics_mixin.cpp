/*
 * Turns the arrival times of server pings into interval, jitter and quality figures.
 * initializePingTracking marks the start of a connection, each handlePingReceived adds one
 * interval, restarts the timer for the next ping and emits fresh metrics, and cleanPingIntervals
 * forgets it all when the connection ends. The figures cover a sliding window, so old pings stop
 * counting.
 */
#include "ringlane/tx_socket_ping_metrics_mixin.h"

#include "ringlane/utils/logging/global_logger.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zelmo::ringlane {

bool TxSocketPingMetricsMixin::isPingMessage(const QString& text) {
    return text.contains(QLatin1String("ping")) || text.contains(QLatin1String("pong"));
}

void TxSocketPingMetricsMixin::initializePingTracking() {
    // Cleaning comes first because it also clears the start timestamp set next.
    cleanPingIntervals();
    m_connectionStartTimestamp = nowMs();
}

void TxSocketPingMetricsMixin::cleanPingIntervals() {
    m_lastPingTimestamp.reset();
    m_connectionStartTimestamp.reset();
    m_pingTimestamps.clear();
    m_pingIntervals.clear();
    m_missedPings = 0;
    m_expectedPingTimer.reset();
}

void TxSocketPingMetricsMixin::emitInitialMetrics() {
    emitMetrics();
}

void TxSocketPingMetricsMixin::handlePingReceived() {
    const qint64 now = nowMs();
    // The first ping has no predecessor and is measured from the connection's start: pings at 100
    // ms and 350 ms after opening give intervals of 100 and 250.
    if (const auto previous = m_lastPingTimestamp ? m_lastPingTimestamp : m_connectionStartTimestamp) {
        m_pingIntervals.push_back(now - *previous);
        if (m_pingIntervals.size() > kKeptPings) {
            m_pingIntervals.pop_front();
        }
    }
    m_lastPingTimestamp = now;
    m_pingTimestamps.push_back(now);
    if (m_pingTimestamps.size() > kKeptPings) {
        m_pingTimestamps.pop_front();
    }
    resetExpectedPingTimer();
    emitMetrics();
}

void TxSocketPingMetricsMixin::resetExpectedPingTimer() {
    // Replacing the timer drops the previous wait. It fires once and is armed again only by the
    // next ping, so a long gap adds one miss; the new count is not emitted until that ping
    // arrives.
    m_expectedPingTimer = m_clock.singleShot(std::chrono::milliseconds(30500), [this] {
        ++m_missedPings;
        GlobalLogger::w(QStringLiteral("TxSocket :: Expected server ping did not arrive"));
    });
}

SocketConnectionMetrics TxSocketPingMetricsMixin::calculateConnectionMetrics() const {
    SocketConnectionMetrics metrics;
    metrics.totalPings = static_cast<int>(m_pingTimestamps.size());
    metrics.timestamp = nowMs();
    metrics.lastPingTimestamp = m_lastPingTimestamp;
    // Before the first ping there is nothing to average; returning here also avoids dividing by
    // zero.
    if (m_pingIntervals.empty()) {
        return metrics;
    }
    const auto count = static_cast<double>(m_pingIntervals.size());
    const qint64 sum = std::accumulate(m_pingIntervals.begin(), m_pingIntervals.end(), qint64{0});
    const qint64 average = std::llround(static_cast<double>(sum) / count);
    metrics.intervalMs = m_pingIntervals.back();
    metrics.averageIntervalMs = average;
    metrics.minIntervalMs = *std::min_element(m_pingIntervals.begin(), m_pingIntervals.end());
    metrics.maxIntervalMs = *std::max_element(m_pingIntervals.begin(), m_pingIntervals.end());
    // Jitter is the standard deviation around the rounded average and needs two intervals. For
    // 10000 and 10200 the average is 10100, the squares add up to 20000, and the root of 20000 / 2
    // gives 100 ms.
    if (m_pingIntervals.size() >= 2) {
        double squares = 0;
        for (qint64 interval : m_pingIntervals) {
            const auto difference = static_cast<double>(interval - average);
            squares += difference * difference;
        }
        metrics.jitterMs = std::llround(std::sqrt(squares / count));
    }
    metrics.quality = SocketConnectionMetrics::calculateQuality(metrics.averageIntervalMs, metrics.jitterMs);
    metrics.missedPings = m_missedPings;
    return metrics;
}

void TxSocketPingMetricsMixin::emitMetrics() {
    if (onMetricsUpdate) {
        onMetricsUpdate(calculateConnectionMetrics());
    }
}

}  // namespace zelmo::ringlane
