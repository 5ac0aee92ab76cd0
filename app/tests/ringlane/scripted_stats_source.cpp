/*
 * Plays back prepared statistics and session descriptions to code that polls a peer connection,
 * without a real one.
 */
#include "scripted_stats_source.h"

#include <stdexcept>

namespace zelmo::ringlane::testing {

QCoro::Task<RtcStatsReport> ScriptedStatsSource::getStats() {
    // Counted before the queue is looked at, so requests that get an empty report count too.
    ++requests;
    // With reports A and B queued, the first request moves A out and later ones copy B.
    if (reports.size() > 1) {
        RtcStatsReport next = std::move(reports.front());
        reports.pop_front();
        co_return next;
    }
    co_return reports.empty() ? RtcStatsReport{} : reports.front();
}

QCoro::Task<std::optional<RtcSessionDescription>> ScriptedStatsSource::localDescription() {
    if (descriptionsFail) {
        throw std::runtime_error("no connection");
    }
    co_return local;
}

QCoro::Task<std::optional<RtcSessionDescription>> ScriptedStatsSource::remoteDescription() {
    if (descriptionsFail) {
        throw std::runtime_error("no connection");
    }
    co_return remote;
}

RtcStats stats(const char* id, const char* type, Json values) {
    return RtcStats{QString::fromLatin1(id), QString::fromLatin1(type), 0, std::move(values)};
}

}  // namespace zelmo::ringlane::testing
