#pragma once

#include <QString>

#include <map>
#include <optional>

namespace zelmo::ringlane {

// Timings of one registration or one call set-up, in milliseconds.
struct LatencyMetrics {
    std::optional<QString> callId;
    bool isOutbound = false;
    std::optional<double> registrationLatency;
    std::optional<double> callSetupLatency;
    std::optional<double> timeToFirstRtp;
    std::optional<double> iceGatheringLatency;
    std::optional<double> signalingLatency;
    std::optional<double> mediaEstablishment;
    std::map<QString, qint64> milestones;

    // The boxed, multi-line form written to the debug log.
    QString toString() const;
};

}  // namespace zelmo::ringlane
