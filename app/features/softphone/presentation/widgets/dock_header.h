#pragma once

#include "features/auth/domain/agent_presence.h"
#include "features/softphone/domain/softphone_status.h"

#include "features/softphone/presentation/widgets/header_tint.h"

#include "state/provider_container.h"

#include <functional>
#include <optional>

namespace zelmo::detail {

// The dock's top row on a tint of the status colour: the status, the agent's presence (while a
// profile is loaded) and the collapse button.
class DockHeader : public HeaderTint {
    Q_OBJECT
public:
    DockHeader(state::ProviderContainer& container, SoftphoneStatus status, std::optional<AgentPresence> presence,
               std::function<void()> onCollapse, QWidget* parent = nullptr);
};

}  // namespace zelmo::detail
