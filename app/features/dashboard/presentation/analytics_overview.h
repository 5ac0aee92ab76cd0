#pragma once

#include "features/dashboard/presentation/dashboard_card.h"

namespace zelmo {

// The floor's calls of the last 30 days: total, inbound, outbound and the answer rate.
class AnalyticsOverview : public DashboardCard {
    Q_OBJECT
public:
    AnalyticsOverview(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);
};

}  // namespace zelmo
