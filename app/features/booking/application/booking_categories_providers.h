#pragma once

#include "state/future_provider.h"

#include <QString>

#include <map>

namespace zelmo::booking_categories {

// How many bookings each category has, by category id (an unused category is absent). Loads again
// whenever the category list does; never disposed.
extern const state::FutureProvider<std::map<QString, qint64>> categoryUsageProvider;

}  // namespace zelmo::booking_categories
