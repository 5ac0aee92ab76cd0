#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "ringlane/utils/stats/latency_metrics.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zelmo::ringlane {

// Named milestones of the gateway registration and of every call's set-up, in milliseconds from
// the start of each. A call's completion gives its "[CallTimings]" breakdown for the call report.
class LatencyTracker {
public:
    explicit LatencyTracker(Clock& clock = Clock::system());

    // Every completed registration and call, while someone listens.
    std::function<void(const LatencyMetrics&)> onMetrics;

    void startRegistrationTracking();
    void markRegistrationMilestone(const QString& name);
    void completeRegistrationTracking();
    bool isTrackingRegistration() const { return m_registrationTracking; }

    // Replaces any tracking of the same call.
    void startCallTracking(const QString& callId, bool isOutbound, bool useTrickleIce = true);
    void markCallMilestone(const QString& callId, const QString& name);
    void markPeerSetupComplete(const QString& callId) { markCallMilestone(callId, QStringLiteral("peer_setup_complete")); }
    void markRemoteRinging(const QString& callId) { markCallMilestone(callId, QStringLiteral("remote_side_ringing")); }
    void markCallAnsweredByRemote(const QString& callId) {
        markCallMilestone(callId, QStringLiteral("call_answered_by_remote"));
    }
    void markAnswerInitiated(const QString& callId) { markCallMilestone(callId, QStringLiteral("answer_initiated")); }
    void markInviteReceived(const QString& callId) { markCallMilestone(callId, QStringLiteral("invite_received")); }
    // Only the first "srflx" or "relay" candidate of a call counts.
    void markFirstSrflxRelayCandidate(const QString& callId, const QString& candidateType);

    std::optional<LatencyMetrics> getCurrentCallMetrics(const QString& callId) const;
    // The breakdown lines (maps of "level", "message", "timestamp"); empty for an untracked call.
    // The call is forgotten afterwards.
    std::vector<Json> completeCallTracking(const QString& callId);
    void cancelCallTracking(const QString& callId);
    bool isTrackingCall(const QString& callId) const { return m_calls.count(callId) > 0; }

private:
    struct CallTrackingState {
        qint64 startTimeMs = 0;
        bool isOutbound = false;
        QString iceMode;
        std::map<QString, qint64> milestones;
    };

    qint64 nowMs() const;
    void emitMetrics(const LatencyMetrics& metrics) const;
    static std::vector<Json> buildTimingLines(const CallTrackingState& state, const QString& timestamp);
    static LatencyMetrics deriveMetrics(const QString& callId, const CallTrackingState& state, qint64 nowMs);

    Clock& m_clock;
    qint64 m_registrationStartMs = 0;
    std::map<QString, qint64> m_registrationMilestones;
    bool m_registrationTracking = false;
    std::map<QString, CallTrackingState> m_calls;
};

}  // namespace zelmo::ringlane
