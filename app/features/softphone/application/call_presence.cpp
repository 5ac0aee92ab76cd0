#include "features/softphone/application/call_presence.h"

#include "features/auth/application/session_controller.h"

namespace zelmo {

QCoro::Task<> CallPresence::setBusy(SessionController& session, std::optional<Profile> profile) {
    if (profile && !(m_busyFromCall && profile->presence() == AgentPresence::busy)) {
        m_presenceBeforeCall = profile->presence();
    }
    m_busyFromCall = true;
    try {
        QCoro::Task<> setting = session.setPresence(AgentPresence::busy);
        co_await std::move(setting);
    } catch (...) {
    }
}

QCoro::Task<> CallPresence::restore(SessionController& session, std::optional<Profile> profile) {
    // Only the call's own busy is given back: a presence the agent chose meanwhile is theirs.
    if (!m_busyFromCall || (profile && profile->presence() != AgentPresence::busy)) {
        m_busyFromCall = false;
        co_return;
    }
    m_busyFromCall = false;
    try {
        QCoro::Task<> setting = session.setPresence(m_presenceBeforeCall);
        co_await std::move(setting);
    } catch (...) {
        m_busyFromCall = true;  // the call's busy is still the one stored
    }
}

}  // namespace zelmo
