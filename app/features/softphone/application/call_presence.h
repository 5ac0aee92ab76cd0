#pragma once

#include "features/auth/domain/agent_presence.h"
#include "features/auth/domain/profile.h"

#include <QCoroTask>

#include <optional>

namespace zelmo {

class SessionController;

// The agent's presence around calls: busy while a call is up, then back to the one the agent had
// before the call, busy chosen by hand included. A presence the agent chooses during the call stays.
// Failures to write it are ignored.
class CallPresence {
public:
    QCoro::Task<> setBusy(SessionController& session, std::optional<Profile> profile);
    QCoro::Task<> restore(SessionController& session, std::optional<Profile> profile);

private:
    AgentPresence m_presenceBeforeCall = AgentPresence::available;
    // Whether the presence shown is the busy a call set: a later call does not take it for the agent's own.
    bool m_busyFromCall = false;
};

}  // namespace zelmo
