/*
 * Estimates call quality as a score from 1.0 to 4.5 by subtracting delay, jitter and loss
 * penalties from a base rating and mapping the rest through a cubic formula.
 */
#include "ringlane/utils/stats/mos_calculator.h"

#include <algorithm>

namespace zelmo::ringlane {

double MosCalculator::calculateMos(double jitter, double packetLoss, double rtt) {
    // Times arrive in seconds and loss as a fraction: 0.2 becomes 200 ms, 0.02 becomes 2 %.
    const double delayMs = std::clamp(rtt * 1000.0, 0.0, 500.0);
    const double jitterMs = std::clamp(jitter * 1000.0, 0.0, 100.0);
    const double lossPercent = std::clamp(packetLoss, 0.0, 1.0) * 100.0;

    double delayImpairment = 0.024 * delayMs;
    // Delay beyond this point costs extra: 200 ms gives 4.8 + 0.11 * 22.7 = 7.297.
    if (delayMs > 177.3) {
        delayImpairment += 0.11 * (delayMs - 177.3);
    }
    const double equipmentImpairment = 0.05 * jitterMs + 30.0 * lossPercent / (lossPercent + 10.0);
    const double r = std::clamp(93.2 - delayImpairment - equipmentImpairment, 0.0, 100.0);
    const double mos = 1.0 + 0.035 * r + r * (r - 60.0) * (100.0 - r) * 7.0 * 0.000001;
    return std::clamp(mos, 1.0, 4.5);
}

}  // namespace zelmo::ringlane
