/*
 * Records named milestones as offsets from a start time, for one registration and for several
 * calls keyed by id, and turns them into latency metrics and report lines. Starting creates the
 * state, marks add to it, and completion ends the tracking and passes the metrics through
 * `emitMetrics` to the log and the listener. A mark for something not being tracked is dropped.
 * The metrics carry every milestone of a call, the breakdown only those listed in `kSteps`. Names
 * are matched as plain strings, so the markers, `kSteps` and `deriveMetrics` must spell them
 * alike.
 */
#include "ringlane/utils/stats/latency_tracker.h"

#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/stats/report_timestamp.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace zelmo::ringlane {
namespace {

// The two flags say for which call direction a row applies. A milestone recorded in the other
// direction is left out of the breakdown even though it is in the call's state.
struct Step {
    const char* name;
    const char* label;
    bool outbound;
    bool inbound;
};

// The breakdown's rows in table order.
constexpr Step kSteps[] = {
    {"call_initiated", "Call Start", true, true},
    {"invite_received", "Invite received", false, true},
    {"answer_initiated", "Answer initiated", false, true},
    {"peer_connection_created", "Peer object created", true, true},
    {"peer_setup_complete", "Peer setup complete", true, true},
    {"media_devices_acquired", "Media devices acquired", true, true},
    {"sdp_negotiation_started", "SDP negotiation started", true, true},
    {"local_sdp_created", "Local SDP created", true, true},
    {"local_sdp_set", "Local SDP set", true, true},
    {"invite_sent", "INVITE sent", true, false},
    {"answer_sent", "ANSWER sent", false, true},
    {"remote_side_ringing", "Remote ringing", true, false},
    {"call_answered_by_remote", "Remote answered", true, false},
    {"remote_sdp_received", "Remote SDP received", true, true},
    {"remote_sdp_set", "Remote SDP set", true, true},
    {"ice_gathering_started", "ICE gathering started", true, true},
    {"first_ice_candidate", "First ICE candidate", true, true},
    {"first_srflx_relay_candidate", "First srflx/relay candidate", true, true},
    {"ice_gathering_complete", "ICE gathering complete", true, true},
    {"ice_checking", "ICE checking", true, true},
    {"ice_connected", "ICE connected", true, true},
    {"dtls_connecting", "DTLS connecting", true, true},
    {"dtls_connected", "DTLS connected", true, true},
    {"peer_connected", "Peer connected", true, true},
    {"first_rtp_sent", "First RTP sent", true, true},
    {"first_rtp_received", "First RTP received", true, true},
    {"media_active", "Media active", true, true},
    {"call_active", "Call is active", true, true},
};

std::optional<double> milestone(const std::map<QString, qint64>& milestones, const char* name) {
    const auto it = milestones.find(QString::fromLatin1(name));
    return it == milestones.end() ? std::nullopt : std::optional<double>(static_cast<double>(it->second));
}

// Takes the first listed name that was recorded, not the earliest time, so the order of the list
// is an order of preference.
std::optional<double> firstOf(const std::map<QString, qint64>& milestones, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (const auto value = milestone(milestones, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// Absent unless both ends are known. The sign is kept: an end at 80 and a start at 100 give -20.
std::optional<double> difference(std::optional<double> end, std::optional<double> start) {
    return end && start ? std::optional<double>(*end - *start) : std::nullopt;
}

}  // namespace

LatencyTracker::LatencyTracker(Clock& clock) : m_clock(clock) {}

qint64 LatencyTracker::nowMs() const {
    return m_clock.now().toMSecsSinceEpoch();
}

void LatencyTracker::emitMetrics(const LatencyMetrics& metrics) const {
    // A call id outweighs a registration latency, so metrics holding both are logged as a call.
    if (metrics.registrationLatency && !metrics.callId) {
        GlobalLogger::i(QStringLiteral("Registration latency: %1 ms").arg(*metrics.registrationLatency));
    } else if (metrics.callSetupLatency) {
        GlobalLogger::i(QStringLiteral("Call setup latency: %1 ms").arg(*metrics.callSetupLatency));
    }
    GlobalLogger::d(metrics.toString());
    if (onMetrics) {
        onMetrics(metrics);
    }
}

void LatencyTracker::startRegistrationTracking() {
    // The start time and the flag are set before the first mark, which would otherwise be ignored
    // or measured from an earlier start. Starting again discards an unfinished registration.
    m_registrationStartMs = nowMs();
    m_registrationMilestones.clear();
    m_registrationTracking = true;
    markRegistrationMilestone(QStringLiteral("login_initiated"));
}

void LatencyTracker::markRegistrationMilestone(const QString& name) {
    if (m_registrationTracking) {
        m_registrationMilestones[name] = nowMs() - m_registrationStartMs;
    }
}

void LatencyTracker::completeRegistrationTracking() {
    if (!m_registrationTracking) {
        return;
    }
    // Has to come before the flag is cleared, because marks are ignored from then on.
    markRegistrationMilestone(QStringLiteral("client_ready"));
    m_registrationTracking = false;
    LatencyMetrics metrics;
    metrics.registrationLatency = static_cast<double>(nowMs() - m_registrationStartMs);
    metrics.milestones = m_registrationMilestones;
    emitMetrics(metrics);
}

void LatencyTracker::startCallTracking(const QString& callId, bool isOutbound, bool useTrickleIce) {
    // The state must be in the map before the mark below, which does nothing for an unknown call.
    // That mark lands at about 0 ms and later serves as the start of an inbound call's signalling
    // latency.
    m_calls[callId] = CallTrackingState{nowMs(), isOutbound,
                                        useTrickleIce ? QStringLiteral("trickle") : QStringLiteral("standard"), {}};
    markCallMilestone(callId, QStringLiteral("call_initiated"));
}

void LatencyTracker::markCallMilestone(const QString& callId, const QString& name) {
    if (const auto it = m_calls.find(callId); it != m_calls.end()) {
        // A repeated name overwrites the earlier offset, so the latest mark counts.
        it->second.milestones[name] = nowMs() - it->second.startTimeMs;
    }
}

void LatencyTracker::markFirstSrflxRelayCandidate(const QString& callId, const QString& candidateType) {
    const auto it = m_calls.find(callId);
    // The check for an existing entry is what keeps the first candidate, since `markCallMilestone`
    // itself would overwrite it. Other candidate types leave the slot open for a later match.
    if (it == m_calls.end() || it->second.milestones.count(QStringLiteral("first_srflx_relay_candidate")) > 0) {
        return;
    }
    if (candidateType == QLatin1String("srflx") || candidateType == QLatin1String("relay")) {
        markCallMilestone(callId, QStringLiteral("first_srflx_relay_candidate"));
    }
}

std::optional<LatencyMetrics> LatencyTracker::getCurrentCallMetrics(const QString& callId) const {
    const auto it = m_calls.find(callId);
    if (it == m_calls.end()) {
        return std::nullopt;
    }
    LatencyMetrics metrics;
    metrics.callId = callId;
    metrics.isOutbound = it->second.isOutbound;
    // For a call still being set up this is the time elapsed so far. The latencies worked out by
    // `deriveMetrics` stay unset here.
    metrics.callSetupLatency = static_cast<double>(nowMs() - it->second.startTimeMs);
    metrics.milestones = it->second.milestones;
    return metrics;
}

LatencyMetrics LatencyTracker::deriveMetrics(const QString& callId, const CallTrackingState& state, qint64 now) {
    const auto& m = state.milestones;
    LatencyMetrics metrics;
    metrics.callId = callId;
    metrics.isOutbound = state.isOutbound;
    metrics.callSetupLatency = static_cast<double>(now - state.startTimeMs);
    // Offsets count from the start of the call, so this one is already a duration. Received RTP is
    // preferred even if sent RTP was marked earlier.
    metrics.timeToFirstRtp = firstOf(m, {"first_rtp_received", "first_rtp_sent"});
    // A first candidate at 300 ms and complete gathering at 850 ms give 550. If completion was
    // never marked, the ICE connection stands in as the end.
    metrics.iceGatheringLatency =
        difference(firstOf(m, {"ice_gathering_complete", "ice_connected"}), milestone(m, "first_ice_candidate"));
    // Outbound measures from the INVITE to the remote SDP. Inbound measures from the start of
    // tracking to the ANSWER, so any wait before answering is included.
    metrics.signalingLatency = state.isOutbound
                                   ? difference(milestone(m, "remote_sdp_received"), milestone(m, "invite_sent"))
                                   : difference(milestone(m, "answer_sent"), milestone(m, "call_initiated"));
    const auto mediaStart = firstOf(m, {"ice_connected", "peer_connected"});
    const auto mediaEnd = firstOf(m, {"first_rtp_received", "first_rtp_sent", "media_active"});
    // RTP may be marked at or before the connection; the value then stays unset instead of
    // becoming zero or negative. ICE connected at 900 and RTP received at 1040 give 140.
    if (mediaStart && mediaEnd && *mediaEnd > *mediaStart) {
        metrics.mediaEstablishment = *mediaEnd - *mediaStart;
    }
    metrics.milestones = m;
    return metrics;
}

std::vector<Json> LatencyTracker::buildTimingLines(const CallTrackingState& state, const QString& timestamp) {
    if (state.milestones.empty()) {
        return {};
    }
    struct Row {
        QString label;
        qint64 ms;
    };
    std::vector<Row> rows;
    for (const Step& step : kSteps) {
        if (!(state.isOutbound ? step.outbound : step.inbound)) {
            continue;
        }
        if (const auto it = state.milestones.find(QString::fromLatin1(step.name)); it != state.milestones.end()) {
            rows.push_back({QString::fromLatin1(step.label), it->second});
        }
    }
    // Rows were collected in `kSteps` order, and the stable sort keeps that order for steps marked
    // in the same millisecond.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ms < b.ms; });

    const QString prefix = QStringLiteral("[CallTimings][") +
                           (state.isOutbound ? QStringLiteral("outbound") : QStringLiteral("inbound")) +
                           QStringLiteral("][") + state.iceMode + QStringLiteral("]");
    const QString rule = prefix + QStringLiteral(" ") + QString(74, u'-');
    QStringList messages;
    messages << prefix + QStringLiteral(" Call establishment timing breakdown:");
    messages << prefix + QStringLiteral(" ") + QStringLiteral("Step").leftJustified(40) +
                    QStringLiteral("Delta").rightJustified(10) + QStringLiteral("    From Start");
    messages << rule;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each delta is taken from the row above: rows at 0, 120 and 310 ms show "-", "120.00ms"
        // and "190.00ms". Nine blanks and the dash fill the same ten columns as the other deltas.
        const QString delta =
            i == 0 ? QString(9, u' ') + QStringLiteral("-")
                   : (QString::number(static_cast<double>(rows[i].ms - rows[i - 1].ms), 'f', 2) + QStringLiteral("ms"))
                         .rightJustified(10);
        messages << prefix + QStringLiteral(" ") + rows[i].label.leftJustified(40) + delta + QString(8, u' ') +
                        QString::number(static_cast<double>(rows[i].ms), 'f', 2) + QStringLiteral("ms");
    }
    messages << rule;

    std::vector<Json> lines;
    for (const QString& message : messages) {
        // Every line carries the timestamp passed in, the time of completion, not that of its
        // step.
        lines.push_back(Json{{"level", "info"}, {"message", message.toStdString()}, {"timestamp", timestamp.toStdString()}});
    }
    return lines;
}

std::vector<Json> LatencyTracker::completeCallTracking(const QString& callId) {
    const auto it = m_calls.find(callId);
    if (it == m_calls.end()) {
        return {};
    }
    // Has to precede the copy below so that the breakdown and the metrics contain this mark. The
    // iterator stays valid because only the call's inner map changes, not `m_calls`.
    markCallMilestone(callId, QStringLiteral("call_active"));
    const qint64 now = nowMs();
    // Copied because erasing destroys the entry. The call is out of the map before the listener
    // runs, so a listener can start tracking the same id again without losing it on return.
    const CallTrackingState state = it->second;
    m_calls.erase(it);
    std::vector<Json> lines = buildTimingLines(state, reportTimestamp(m_clock.now()));
    emitMetrics(deriveMetrics(callId, state, now));
    return lines;
}

// Forgets the call without logging or reporting metrics; an unknown id has no effect.
void LatencyTracker::cancelCallTracking(const QString& callId) {
    m_calls.erase(callId);
}

}  // namespace zelmo::ringlane
