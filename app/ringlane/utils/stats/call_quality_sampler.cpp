/*
 * Reduces the audio entries of one statistics report to a quality sample in two passes. Media
 * sources are indexed first, because an outbound entry may name a source that stands later in the
 * report. Jitter, loss and round-trip time then give the score, and the score its class.
 */
#include "ringlane/utils/stats/call_quality_sampler.h"

#include "ringlane/utils/stats/mos_calculator.h"
#include "ringlane/utils/stats/stats_values.h"

#include <map>

namespace zelmo::ringlane {

std::optional<CallQualityMetrics> CallQualitySampler::sample(const RtcStatsReport& report) {
    double jitter = 0;
    double rtt = 0;
    double loss = 0;
    double inboundLevel = 0;
    double outboundLevel = 0;

    const auto isAudio = [](const RtcStats& stats) {
        return StatsValues::text(stats.values, "kind") == QStringLiteral("audio");
    };
    // Holds pointers into `report`, which is valid because the map does not outlive this call.
    std::map<QString, const RtcStats*> mediaSources;
    for (const RtcStats& stats : report) {
        if (stats.type == QLatin1String("media-source") && isAudio(stats)) {
            mediaSources[stats.id] = &stats;
            outboundLevel = StatsValues::number(stats.values, "audioLevel").value_or(0);
        }
    }
    for (const RtcStats& stats : report) {
        if (!isAudio(stats)) {
            continue;
        }
        if (stats.type == QLatin1String("inbound-rtp")) {
            inboundLevel = StatsValues::number(stats.values, "audioLevel").value_or(0);
            if (stats.values.contains("packetsLost") && stats.values.contains("totalPacketsReceived")) {
                const double lost = StatsValues::number(stats.values, "packetsLost").value_or(0);
                const double received = StatsValues::number(stats.values, "totalPacketsReceived").value_or(1);
                if (received > 0) {
                    // Loss is a share of the packets expected: 5 lost and 95 received give 0.05.
                    // Without both counters, or with nothing received, it keeps its value, which
                    // starts at 0.
                    loss = lost / (received + lost);
                }
            }
        } else if (stats.type == QLatin1String("outbound-rtp")) {
            const auto sourceId = StatsValues::text(stats.values, "mediaSourceId");
            const auto source = sourceId ? mediaSources.find(*sourceId) : mediaSources.end();
            // Only a fallback: a level other than 0 found in the first pass is kept.
            if (source != mediaSources.end() && outboundLevel == 0) {
                outboundLevel = StatsValues::number(source->second->values, "audioLevel").value_or(0);
            }
        } else if (stats.type == QLatin1String("remote-inbound-rtp")) {
            jitter = StatsValues::number(stats.values, "jitter").value_or(0);
            rtt = StatsValues::number(stats.values, "roundTripTime").value_or(0);
        }
    }
    // One positive value is enough: jitter 0 with a round-trip time of 0.08 still yields a sample.
    if (jitter <= 0 && rtt <= 0) {
        return std::nullopt;
    }
    const double mos = MosCalculator::calculateMos(jitter, loss, rtt);
    return CallQualityMetrics{jitter, rtt, mos, callQualityForMos(mos), inboundLevel, outboundLevel};
}

}  // namespace zelmo::ringlane
