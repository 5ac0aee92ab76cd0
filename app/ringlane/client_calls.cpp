/*
 * Holds the client's calls by id, next to a separate pointer to the one worked on, which store
 * does not touch.
 */
#include "ringlane/client_calls.h"

#include "ringlane/call.h"

namespace zelmo::ringlane {

std::shared_ptr<Call> ClientCalls::find(const QString& callId) const {
    const auto it = m_calls.find(callId);
    return it == m_calls.end() ? nullptr : it->second;
}

void ClientCalls::store(const std::shared_ptr<Call>& call) {
    if (call->callId) {
        m_calls[*call->callId] = call;
    }
}

void ClientCalls::forget(const QString& callId) {
    const std::shared_ptr<Call> call = find(callId);
    if (call && m_current == call) {
        m_current.reset();
    }
    m_calls.erase(callId);
}

void ClientCalls::releaseCurrent(const Call& call) {
    if (m_current.get() == &call) {
        m_current.reset();
    }
}

std::map<QString, std::shared_ptr<Call>> ClientCalls::active() const {
    // A copy, so callers such as CallRecovery can loop over it while state changes add or forget
    // calls. A call without a state matches none of the three.
    std::map<QString, std::shared_ptr<Call>> active;
    for (const auto& [id, call] : m_calls) {
        const std::optional<CallState> state = call->callState;
        if (state == CallState::active || state == CallState::dropped || state == CallState::reconnecting) {
            active.emplace(id, call);
        }
    }
    return active;
}

}  // namespace zelmo::ringlane
