#pragma once

#include "features/leads/domain/lead_category_choice.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// The booking categories an import can file its leads under: the active ones, in the categories'
// own order. Follows bookingCategoriesProvider: loading while it loads, failing when it fails.
extern const state::FutureProvider<std::vector<LeadCategoryChoice>> leadImportCategoriesProvider;

}  // namespace zelmo
