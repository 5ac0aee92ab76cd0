#pragma once

#include "base/clock.h"
#include "platform/rtc_ice_candidate.h"
#include "ringlane/peer/end_of_candidates_timer.h"
#include "ringlane/peer/negotiation_quiet_period.h"

#include <QString>
#include <QStringList>

namespace zelmo::ringlane {

class LatencyTracker;
class TxSocket;

// Where the local candidates of one call go. With trickle ICE each is sent as it comes; the placing
// side ends them 500 ms after the last one or at the engine's end of gathering, the answering side
// only at the end of gathering. Without trickle ICE the complete description carries them, and a
// candidate naming one of the provider's servers only counts as gathering progress.
class LocalCandidateSender {
public:
    LocalCandidateSender(TxSocket& socket, LatencyTracker& latencyTracker, NegotiationQuietPeriod& quietPeriod,
                         Clock& clock, bool useTrickleIce, QStringList providerIceHosts);

    void setCallId(const QString& callId) { m_callId = callId; }
    // From the answer on, candidates are this side's answer's.
    void setAnswering(bool answering) { m_answering = answering; }

    void onCandidate(const RtcIceCandidate& candidate);
    void onGatheringEnded();
    // The call's media is closing: no end of candidates follows any more.
    void cancel() { m_endOfCandidates.cancel(); }

private:
    void send(const RtcIceCandidate& candidate);
    void sendEndOfCandidates(const QString& callId);
    void markFirstCandidate(const QString& candidate);
    bool isProviderServerCandidate(const QString& candidate) const;

    TxSocket& m_socket;
    LatencyTracker& m_latencyTracker;
    NegotiationQuietPeriod& m_quietPeriod;
    bool m_useTrickleIce;
    QStringList m_providerIceHosts;
    QString m_callId;
    bool m_answering = false;
    EndOfCandidatesTimer m_endOfCandidates;
};

}  // namespace zelmo::ringlane
