#pragma once

#include "features/dashboard/presentation/dashboard_card.h"

namespace zelmo {

// The bookings of the last 30 days: submitted, pending, confirmed and the confirmation rate.
class BookingAnalytics : public DashboardCard {
    Q_OBJECT
public:
    BookingAnalytics(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);
};

}  // namespace zelmo
