/*
 * Holds one set of ping figures together with the rule that grades them; calculateQuality is
 * static and returns its grade, so storing it in the quality field is up to the caller.
 */
#pragma once

#include "ringlane/utils/stats/socket_connection_quality.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// Figures derived from the server's keep-alive pings (expected every 30 s).
struct SocketConnectionMetrics {
    // An absent figure is distinct from 0, and toString prints it as null.
    std::optional<qint64> intervalMs;
    std::optional<qint64> averageIntervalMs;
    std::optional<qint64> minIntervalMs;
    std::optional<qint64> maxIntervalMs;
    std::optional<qint64> jitterMs;
    int missedPings = 0;
    int totalPings = 0;
    SocketConnectionQuality quality = SocketConnectionQuality::calculating;
    qint64 timestamp = 0;
    std::optional<qint64> lastPingTimestamp;

    static SocketConnectionQuality calculateQuality(std::optional<qint64> averageIntervalMs,
                                                    std::optional<qint64> jitterMs);
    QString toString() const;
};

}  // namespace zelmo::ringlane
