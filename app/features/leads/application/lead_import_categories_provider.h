#pragma once

#include "features/leads/domain/lead_category_choice.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// The booking categories an import can file its leads under: the active ones, in the categories'
// own order. Empty until bookings are served from the backend; the bookings feature overrides it.
inline const state::FutureProvider<std::vector<LeadCategoryChoice>> leadImportCategoriesProvider{
    "leadImportCategories", state::FutureProvider<std::vector<LeadCategoryChoice>>::constant({})};

}  // namespace zelmo
