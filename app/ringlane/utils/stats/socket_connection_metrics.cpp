/*
 * Grades the spacing of keep-alive pings by how far the average strays from 30000 ms, with jitter
 * as a second limit once it is known, and prints the figures as one line of text. The steps run
 * from tightest to widest, so the first one that matches gives the best grade.
 */
#include "ringlane/utils/stats/socket_connection_metrics.h"

namespace zelmo::ringlane {
namespace {

constexpr qint64 kExpectedInterval = 30000;

// Both ends count: a deviation of 100 accepts 29900 to 30100.
bool within(qint64 average, qint64 deviation) {
    return average >= kExpectedInterval - deviation && average <= kExpectedInterval + deviation;
}

QString optionalText(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace

SocketConnectionQuality SocketConnectionMetrics::calculateQuality(std::optional<qint64> average,
                                                                  std::optional<qint64> jitter) {
    if (!average) {
        return SocketConnectionQuality::calculating;
    }
    if (!jitter) {
        if (within(*average, 100)) return SocketConnectionQuality::excellent;
        if (within(*average, 200)) return SocketConnectionQuality::good;
        if (!within(*average, 300)) return SocketConnectionQuality::poor;
        return SocketConnectionQuality::fair;
    }
    // Both limits of a step must hold: average 30150 with jitter 50 misses the first step and
    // grades good, while average 30000 with jitter 250 grades only fair.
    if (*jitter < 100 && within(*average, 100)) return SocketConnectionQuality::excellent;
    if (*jitter < 200 && within(*average, 200)) return SocketConnectionQuality::good;
    if (*jitter < 300 && within(*average, 300)) return SocketConnectionQuality::fair;
    return SocketConnectionQuality::poor;
}

QString SocketConnectionMetrics::toString() const {
    // The first arg call fills %1 to %9 in one pass and leaves %10 to the second.
    return QStringLiteral("SocketConnectionMetrics(intervalMs: %1, averageIntervalMs: %2, minIntervalMs: %3, "
                          "maxIntervalMs: %4, jitterMs: %5, missedPings: %6, totalPings: %7, quality: %8, "
                          "timestamp: %9, lastPingTimestamp: %10)")
        .arg(optionalText(intervalMs), optionalText(averageIntervalMs), optionalText(minIntervalMs),
             optionalText(maxIntervalMs), optionalText(jitterMs), QString::number(missedPings),
             QString::number(totalPings), socketConnectionQualityText(quality), QString::number(timestamp))
        .arg(optionalText(lastPingTimestamp));
}

}  // namespace zelmo::ringlane
