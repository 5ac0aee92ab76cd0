#pragma once

#include "features/dashboard/presentation/dashboard_card.h"

namespace zelmo {

// Today's attendance sessions of everyone, open ones first as the backend lists them.
class AttendanceOverview : public DashboardCard {
    Q_OBJECT
public:
    AttendanceOverview(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);
};

}  // namespace zelmo
