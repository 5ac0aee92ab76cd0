/*
 * Turns the connection's state strings into log lines, statistics, timing marks and call
 * milestones. Two paths make the call active: ICE reaching "connected" and the whole peer
 * connection reaching "connected". Only the second completes the latency tracking and hands the
 * resulting lines to the statistics. The call id has to be set before the first event, because the
 * milestones and the call lookup go by it.
 */
#include "ringlane/peer/connection_state_watch.h"

#include "ringlane/call.h"
#include "ringlane/peer/peer_statistics.h"
#include "ringlane/telnyx_client.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/stats/call_timing_benchmark.h"

namespace zelmo::ringlane {
namespace {

constexpr std::chrono::milliseconds kSpeakerPhoneDelay{100};

}  // namespace

void ConnectionStateWatch::milestone(const QString& name) {
    m_client.latencyTracker().markCallMilestone(m_callId, name);
}

void ConnectionStateWatch::iceGatheringStateChanged(const QString& state) {
    GlobalLogger::i(QStringLiteral("Peer :: ICE Gathering State change :: ") + state);
    m_statistics.iceGatheringStateChanged(m_callId, state);
    if (state == QLatin1String("gathering")) {
        milestone(QStringLiteral("ice_gathering_started"));
    } else if (state == QLatin1String("complete")) {
        milestone(QStringLiteral("ice_gathering_complete"));
    }
}

void ConnectionStateWatch::signalingStateChanged(const QString& state) {
    GlobalLogger::i(QStringLiteral("Peer :: Signaling State change :: ") + state);
    m_statistics.signalingStateChanged(m_callId, state);
}

void ConnectionStateWatch::iceConnectionStateChanged(const QString& state) {
    GlobalLogger::i(QStringLiteral("Peer :: ICE Connection State change :: ") + state);
    m_statistics.iceConnectionStateChanged(m_callId, state);
    CallTimingBenchmark::mark(QStringLiteral("ice_state_") + state);
    if (state == QLatin1String("checking")) {
        milestone(QStringLiteral("ice_checking"));
    } else if (state == QLatin1String("completed")) {
        milestone(QStringLiteral("ice_completed"));
    } else if (state == QLatin1String("connected")) {
        // Stays the last step of this method, since the watch may be gone when it returns.
        iceConnected();
    } else if (state == QLatin1String("disconnected")) {
        m_statistics.stopDebugReport();
    }
}

void ConnectionStateWatch::iceConnected() {
    milestone(QStringLiteral("ice_connected"));
    CallTimingBenchmark::end();
    // The weak flag, the client reference and the id are taken as locals because changeState may
    // destroy this watch; they remain usable afterwards, while members do not.
    const std::weak_ptr<bool> alive = m_alive;
    TelnyxClient& client = m_client;
    const QString callId = m_callId;
    if (const std::shared_ptr<Call> call = client.getCallOrNull(callId)) {
        call->callHandler.changeState(CallState::active);
        // The clock and the timer are members, so the flag is tested before either is touched.
        if (!alive.expired() && call->speakerPhoneEnabled()) {
            // The output route settles once the media is up; switch the loudspeaker on again.
            m_speakerPhoneTimer = m_clock.singleShot(kSpeakerPhoneDelay, [weak = std::weak_ptr<Call>(call)] {
                // The timer holds the call weakly: a call released within the 100 ms is not kept
                // alive and nothing is switched.
                if (const std::shared_ptr<Call> held = weak.lock()) {
                    held->enableSpeakerPhone();
                }
            });
        }
    }
    // Runs even if no call was found or the watch has gone, which is why it uses only the local
    // copies.
    client.onCallStateChangedToActive(callId);
}

void ConnectionStateWatch::connectionStateChanged(const QString& state) {
    GlobalLogger::i(QStringLiteral("Peer :: Peer Connection State change :: ") + state);
    CallTimingBenchmark::mark(QStringLiteral("peer_state_") + state);
    if (state == QLatin1String("connecting")) {
        milestone(QStringLiteral("dtls_connecting"));
        return;
    }
    if (state != QLatin1String("connected")) {
        return;
    }
    CallTimingBenchmark::end();
    milestone(QStringLiteral("dtls_connected"));
    milestone(QStringLiteral("peer_connected"));
    const std::weak_ptr<bool> alive = m_alive;
    if (const std::shared_ptr<Call> call = m_client.getCallOrNull(m_callId)) {
        call->callHandler.changeState(CallState::active);
        // Everything below reads members, so a watch destroyed by the callbacks must leave here.
        // The latency tracking is then not completed by this method.
        if (alive.expired()) {
            return;
        }
    }
    const std::vector<Json> lines = m_client.latencyTracker().completeCallTracking(m_callId);
    m_statistics.addTimingLines(lines);
    GlobalLogger::i(QStringLiteral("Peer :: CallTimings generated %1 entries for call %2").arg(lines.size()).arg(m_callId));
}

}  // namespace zelmo::ringlane
