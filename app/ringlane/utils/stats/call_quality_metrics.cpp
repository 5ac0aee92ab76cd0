/*
 * Formats one sample as text, scaling seconds to milliseconds and levels to percent with one
 * decimal: a jitter of 0.02 prints as 20ms, a level of 0.5 as 50.0%.
 */
#include "ringlane/utils/stats/call_quality_metrics.h"

namespace zelmo::ringlane {

QString CallQualityMetrics::toString() const {
    return QStringLiteral("CallQualityMetrics{jitter: %1ms, rtt: %2ms, mos: %3, quality: %4, inboundLevel: %5%, "
                          "outboundLevel: %6%}")
        .arg(jitter * 1000)
        .arg(rtt * 1000)
        .arg(mos)
        .arg(ringlane::toString(quality))
        .arg(inboundLevel * 100, 0, 'f', 1)
        .arg(outboundLevel * 100, 0, 'f', 1);
}

}  // namespace zelmo::ringlane
