#pragma once

#include "ringlane/peer/rtc_stats_source.h"
#include "ringlane/utils/stats/call_quality_metrics.h"

#include <optional>

namespace zelmo::ringlane {

// Turns one statistics report into a quality sample: jitter and round-trip time from the remote
// side's report on the sent audio, loss from the received audio, levels from both directions.
class CallQualitySampler {
public:
    // None when the report gives neither jitter nor round-trip time.
    static std::optional<CallQualityMetrics> sample(const RtcStatsReport& report);
};

}  // namespace zelmo::ringlane
