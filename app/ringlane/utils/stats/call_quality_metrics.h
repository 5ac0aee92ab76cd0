#pragma once

#include "ringlane/utils/stats/call_quality.h"

#include <QString>

namespace zelmo::ringlane {

// One call-quality sample. Jitter and round-trip time are in seconds, levels from 0 to 1.
struct CallQualityMetrics {
    double jitter = 0;
    double rtt = 0;
    double mos = 0;
    CallQuality quality = CallQuality::unknown;
    double inboundLevel = 0;
    double outboundLevel = 0;

    QString toString() const;
};

}  // namespace zelmo::ringlane
