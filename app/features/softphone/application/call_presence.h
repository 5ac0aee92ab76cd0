#pragma once

#include "features/auth/domain/agent_presence.h"
#include "features/auth/domain/profile.h"

#include <QCoroTask>

#include <optional>

namespace zelmo {

class SessionController;

// The agent's presence around calls: busy while a call is up, then back to the one from before the
// call (an agent already busy by hand keeps the one from before the earlier call). Failures to
// write it are ignored.
class CallPresence {
public:
    QCoro::Task<> setBusy(SessionController& session, std::optional<Profile> profile);
    QCoro::Task<> restore(SessionController& session);

private:
    AgentPresence m_presenceBeforeCall = AgentPresence::available;
};

}  // namespace zelmo
