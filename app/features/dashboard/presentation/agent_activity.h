#pragma once

#include "features/dashboard/presentation/dashboard_card.h"

namespace zelmo {

// The six agents with the most calls in the last 30 days, with their bookings and worked leads.
class AgentActivity : public DashboardCard {
    Q_OBJECT
public:
    static constexpr int kShownAgents = 6;

    AgentActivity(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);
};

}  // namespace zelmo
