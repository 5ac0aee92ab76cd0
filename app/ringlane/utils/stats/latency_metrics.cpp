/*
 * Renders one set of latency timings as a framed text block, with a heading chosen from the fields
 * that are set, a row for each latency present and the milestones in time order.
 */
#include "ringlane/utils/stats/latency_metrics.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace zelmo::ringlane {

QString LatencyMetrics::toString() const {
    const QString heavy = QString(51, QChar(0x2550));
    QStringList lines{heavy};
    // A call id always makes this a call. Without one the heading speaks of a registration only if
    // that latency is set, so an object with neither reads as a call.
    const bool isCall = callId.has_value() || !registrationLatency.has_value();
    lines << QStringLiteral("       ") +
                 (isCall ? (isOutbound ? QStringLiteral("OUTBOUND") : QStringLiteral("INBOUND")) +
                               QStringLiteral(" CALL LATENCY METRICS")
                         : QStringLiteral("REGISTRATION LATENCY METRICS"));
    lines << heavy;
    if (callId) {
        lines << QStringLiteral("Call ID: ") + *callId;
    }
    // Tests presence, not value, so a latency of 0 still gets its row.
    const auto add = [&lines](const char* label, const std::optional<double>& value) {
        if (value) {
            lines << QString::fromLatin1(label) + QString::number(*value) + QStringLiteral("ms");
        }
    };
    add("Registration Latency:      ", registrationLatency);
    add("Call Setup Latency:        ", callSetupLatency);
    add("Time to First RTP:         ", timeToFirstRtp);
    add("ICE Gathering Latency:     ", iceGatheringLatency);
    add("Signaling Latency:         ", signalingLatency);
    add("Media Establishment:       ", mediaEstablishment);
    if (!milestones.empty()) {
        lines << QString(51, QChar(0x2500)) << QStringLiteral("Detailed Milestones:");
        std::vector<std::pair<QString, qint64>> sorted(milestones.begin(), milestones.end());
        // The map hands the milestones over by name; a stable sort by time alone keeps that order
        // for equal times.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& [name, ms] : sorted) {
            lines << QStringLiteral("  ") + name.leftJustified(35) + QStringLiteral(" ") + QString::number(ms) +
                         QStringLiteral("ms");
        }
    }
    lines << heavy;
    return lines.join(u'\n');
}

}  // namespace zelmo::ringlane
