#include "ringlane/call_recovery.h"

#include "platform/rtc_peer_connection.h"
#include "ringlane/call.h"
#include "ringlane/client_calls.h"

namespace zelmo::ringlane {

CallRecovery::CallRecovery(Clock& clock, ClientCalls& calls, Hooks hooks)
    : m_clock(clock), m_calls(calls), m_hooks(std::move(hooks)) {}

void CallRecovery::dropActiveCalls() {
    for (const auto& [id, call] : m_calls.active()) {
        call->callHandler.changeState(withNetworkReason(CallState::dropped, NetworkReason::networkLost));
        startTimer(call->callId.value_or(QString()));
    }
}

void CallRecovery::markDroppedCallsReconnecting(NetworkReason reason) {
    for (const auto& [id, call] : m_calls.active()) {
        if (call->callState == CallState::dropped) {
            call->callHandler.changeState(withNetworkReason(CallState::reconnecting, reason));
            startTimer(call->callId.value_or(QString()));
        }
    }
}

void CallRecovery::resumeCallsWithLiveMedia() {
    for (const auto& [id, call] : m_calls.active()) {
        if (call->callState == CallState::active) {
            continue;
        }
        const std::shared_ptr<RtcPeerConnection> connection = call->peer ? call->peer->peerConnection() : nullptr;
        const QString ice = connection ? connection->iceConnectionState() : QString();
        if (ice == QLatin1String("connected") || ice == QLatin1String("completed")) {
            // Only the signalling was lost: the media never stopped, so the call is whole again.
            call->callHandler.changeState(CallState::active);
            cancel(id);
        }
    }
}

void CallRecovery::startTimer(const QString& callId) {
    // The time counts from the first loss: a link that flaps (lost, open again, lost) while the call's
    // media stays away must not put its end off again and again. Not bound to the connection either,
    // so that a call whose media does not come back ends when its time is up. Its media coming back,
    // a local end and disconnect cancel it; a loss after that starts a new one.
    if (m_timers.contains(callId)) {
        return;
    }
    m_timers[callId] = m_clock.singleShot(m_hooks.timeout(), [this, callId] {
        if (m_hooks.disconnected()) {
            return;
        }
        if (const std::shared_ptr<Call> held = m_calls.find(callId)) {
            held->callHandler.changeState(withNetworkReason(CallState::dropped, NetworkReason::networkLost));
            held->endCall();
        }
        cancel(callId);
    });
}

void CallRecovery::cancel(const QString& callId) {
    const auto timer = m_timers.find(callId);
    if (timer != m_timers.end()) {
        // It may be the timer whose callback is running now.
        m_hooks.retire(timer->second);
        m_timers.erase(timer);
    }
}

void CallRecovery::cancelAll() {
    for (auto& [id, timer] : m_timers) {
        m_hooks.retire(timer);
    }
    m_timers.clear();
}

}  // namespace zelmo::ringlane
