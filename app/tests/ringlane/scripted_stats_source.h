#pragma once

#include "ringlane/utils/stats/stats_peer_connection.h"

#include <deque>
#include <optional>

namespace zelmo::ringlane::testing {

// A peer connection whose statistics answer at once, one scripted report per request (the last one
// repeats), with a fixed configuration and descriptions.
class ScriptedStatsSource final : public StatsPeerConnection {
public:
    QCoro::Task<RtcStatsReport> getStats() override;
    Json configuration() const override { return config; }
    QCoro::Task<std::optional<RtcSessionDescription>> localDescription() override;
    QCoro::Task<std::optional<RtcSessionDescription>> remoteDescription() override;

    std::deque<RtcStatsReport> reports;
    int requests = 0;
    Json config = Json::object();
    std::optional<RtcSessionDescription> local;
    std::optional<RtcSessionDescription> remote;
    bool descriptionsFail = false;
};

RtcStats stats(const char* id, const char* type, Json values);

}  // namespace zelmo::ringlane::testing
