#pragma once

#include "features/auth/domain/agent_presence.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QToolButton>

namespace zelmo::detail {

// The agent's presence as a coloured dot in the dock's header, with a menu to change it.
class PresenceMenu : public QToolButton {
    Q_OBJECT
public:
    PresenceMenu(state::ProviderContainer& container, AgentPresence presence, QWidget* parent = nullptr);

    AgentPresence presence() const { return m_presence; }
    // Chooses `presence` as its menu entry does.
    QCoro::Task<> choose(AgentPresence presence);

private:
    state::ProviderContainer& m_container;
    AgentPresence m_presence;
};

}  // namespace zelmo::detail
