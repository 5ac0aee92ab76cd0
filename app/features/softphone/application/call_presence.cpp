#include "features/softphone/application/call_presence.h"

#include "features/auth/application/session_controller.h"

namespace zelmo {

QCoro::Task<> CallPresence::setBusy(SessionController& session, std::optional<Profile> profile) {
    if (profile && profile->presence() != AgentPresence::busy) {
        m_presenceBeforeCall = profile->presence();
    }
    try {
        QCoro::Task<> setting = session.setPresence(AgentPresence::busy);
        co_await std::move(setting);
    } catch (...) {
    }
}

QCoro::Task<> CallPresence::restore(SessionController& session) {
    try {
        QCoro::Task<> setting = session.setPresence(m_presenceBeforeCall);
        co_await std::move(setting);
    } catch (...) {
    }
}

}  // namespace zelmo
