/*
 * Maps a score to its class and a class to its display text. The comparisons run from the top
 * down, so each needs only a lower bound: 4.2 itself is good, 4.0 is fair. Zero, negative and NaN
 * scores fail them all.
 */
#include "ringlane/utils/stats/call_quality.h"

namespace zelmo::ringlane {

QString toString(CallQuality quality) {
    switch (quality) {
    case CallQuality::excellent: return QStringLiteral("Excellent");
    case CallQuality::good: return QStringLiteral("Good");
    case CallQuality::fair: return QStringLiteral("Fair");
    case CallQuality::poor: return QStringLiteral("Poor");
    case CallQuality::bad: return QStringLiteral("Bad");
    case CallQuality::unknown: break;
    }
    return QStringLiteral("Unknown");
}

CallQuality callQualityForMos(double mos) {
    if (mos > 4.2) return CallQuality::excellent;
    if (mos >= 4.1) return CallQuality::good;
    if (mos >= 3.7) return CallQuality::fair;
    if (mos >= 3.1) return CallQuality::poor;
    if (mos > 0) return CallQuality::bad;
    return CallQuality::unknown;
}

}  // namespace zelmo::ringlane
