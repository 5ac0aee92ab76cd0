#pragma once

#include "base/json.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace zelmo::ringlane {

// One entry of a connection's statistics, with the standard field names ("inbound-rtp" with
// packetsLost, jitter, bytesReceived, audioLevel…; "candidate-pair" with localCandidateId,
// remoteCandidateId, currentRoundTripTime…). `values` holds every field but id, type and timestamp.
struct RtcStats {
    QString id;
    QString type;
    double timestampMs = 0;
    Json values = Json::object();
};

using RtcStatsReport = std::vector<RtcStats>;

// What the statistics collectors need of a peer connection. A closed connection answers with an
// empty report.
class RtcStatsSource {
public:
    virtual ~RtcStatsSource() = default;
    virtual QCoro::Task<RtcStatsReport> getStats() = 0;
};

}  // namespace zelmo::ringlane
