/*
 * Routes each local candidate by two settings: whether trickle ICE is on and whether this side is
 * answering. With trickle ICE a candidate becomes a message on the socket and is recorded for
 * latency; the placing side also restarts the end-of-candidates wait. Without it, nothing is sent
 * from here, and a matching candidate only extends the quiet period's progress. The call id and
 * the answering flag must be set before candidates arrive, since messages and milestones use them.
 */
#include "ringlane/peer/local_candidate_sender.h"

#include "ringlane/model/verto/send/candidate_message.h"
#include "ringlane/model/verto/send/end_of_candidates_message.h"
#include "ringlane/tx_socket.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/stats/call_timing_benchmark.h"
#include "ringlane/utils/stats/latency_tracker.h"

#include <exception>

namespace zelmo::ringlane {

// The expiry handler captures this object, so the sender must stay at the address where it was
// built for as long as the wait can fire.
LocalCandidateSender::LocalCandidateSender(TxSocket& socket, LatencyTracker& latencyTracker,
                                           NegotiationQuietPeriod& quietPeriod, Clock& clock, bool useTrickleIce,
                                           QStringList providerIceHosts)
    : m_socket(socket),
      m_latencyTracker(latencyTracker),
      m_quietPeriod(quietPeriod),
      m_useTrickleIce(useTrickleIce),
      m_providerIceHosts(std::move(providerIceHosts)),
      m_endOfCandidates(clock, [this](const QString& callId) { sendEndOfCandidates(callId); }) {}

void LocalCandidateSender::onCandidate(const RtcIceCandidate& candidate) {
    GlobalLogger::i((m_answering ? QStringLiteral("Peer :: onIceCandidate in _createAnswer received: ")
                                 : QStringLiteral("Peer :: onIceCandidate in _createSession received: ")) +
                    candidate.candidate);
    if (!m_useTrickleIce) {
        // Never handed to our own connection: it made the candidate and holds it already.
        if (!isProviderServerCandidate(candidate.candidate)) {
            GlobalLogger::i(QStringLiteral("Peer :: Ignoring non-STUN/TURN candidate: ") + candidate.candidate);
            return;
        }
        GlobalLogger::i(QStringLiteral("Peer :: Valid ICE candidate: ") + candidate.candidate);
        // Only matching candidates get this far, so ignored ones do not count as progress.
        m_quietPeriod.markProgress();
        return;
    }
    if (m_answering) {
        send(candidate);
        markFirstCandidate(candidate.candidate);
        return;
    }
    CallTimingBenchmark::markFirstCandidate();
    markFirstCandidate(candidate.candidate);
    send(candidate);
    // Each candidate starts the wait afresh: with candidates at 0, 200 and 450 ms and none after,
    // the end is announced at 950 ms. A failed send is caught inside send(), so the wait starts
    // then too.
    m_endOfCandidates.restart(m_callId);
}

void LocalCandidateSender::onGatheringEnded() {
    // Without trickle ICE the other side was sent no separate candidates, so there is no end to
    // announce.
    if (m_useTrickleIce) {
        sendEndOfCandidates(m_callId);
    }
}

void LocalCandidateSender::send(const RtcIceCandidate& candidate) {
    try {
        // The fallbacks "0" and 0 are for the log line only; the message below receives the
        // optional values as they are.
        GlobalLogger::i(QStringLiteral("Peer :: Sending trickle ICE candidate: %1 (sdpMid: %2, sdpMLineIndex: %3)")
                            .arg(candidate.candidate, candidate.sdpMid.value_or(QStringLiteral("0")))
                            .arg(candidate.sdpMLineIndex.value_or(0)));
        m_socket.send(
            CandidateMessage(CandidateParams{m_callId, candidate.candidate, candidate.sdpMid, candidate.sdpMLineIndex})
                .encode());
    } catch (const std::exception& error) {
        GlobalLogger::e(QStringLiteral("Peer :: Error sending trickle ICE candidate: ") + QString::fromUtf8(error.what()));
    }
}

void LocalCandidateSender::sendEndOfCandidates(const QString& callId) {
    if (!m_answering) {
        CallTimingBenchmark::mark(QStringLiteral("ice_gathering_complete"));
    }
    try {
        m_socket.send(EndOfCandidatesMessage(callId).encode());
    } catch (const std::exception& error) {
        GlobalLogger::e(QStringLiteral("Peer :: Error sending end of candidates: ") + QString::fromUtf8(error.what()));
    }
    // Reached after a failed send as well, so a pending wait does not fire later. The id stays
    // valid for the log line: the timer passes its own copy, and the gathering path passes this
    // object's field, which cancelling leaves alone.
    m_endOfCandidates.cancel();
    GlobalLogger::i(QStringLiteral("Peer :: End of candidates sent and timer cleaned up for call ") + callId);
}

void LocalCandidateSender::markFirstCandidate(const QString& candidate) {
    const std::optional<LatencyMetrics> metrics = m_latencyTracker.getCurrentCallMetrics(m_callId);
    // The existing milestones are checked so that later candidates do not overwrite the first
    // one's time. Without metrics for the call, this milestone is skipped.
    if (metrics && !metrics->milestones.contains(QStringLiteral("first_ice_candidate"))) {
        m_latencyTracker.markCallMilestone(m_callId, QStringLiteral("first_ice_candidate"));
    }
    // The type is found by a case-insensitive text search: "typ srflx" marks srflx and "typ relay"
    // marks relay, while "typ host" marks neither. A text containing both words counts as srflx.
    const QString lower = candidate.toLower();
    if (lower.contains(QLatin1String("srflx"))) {
        m_latencyTracker.markFirstSrflxRelayCandidate(m_callId, QStringLiteral("srflx"));
    } else if (lower.contains(QLatin1String("relay"))) {
        m_latencyTracker.markFirstSrflxRelayCandidate(m_callId, QStringLiteral("relay"));
    }
}

// Matches by plain, case-sensitive substring, so an empty host list accepts no candidate.
bool LocalCandidateSender::isProviderServerCandidate(const QString& candidate) const {
    // An unset deployment host must not match every candidate.
    for (const QString& host : m_providerIceHosts) {
        if (!host.isEmpty() && candidate.contains(host)) {
            return true;
        }
    }
    return false;
}

}  // namespace zelmo::ringlane
