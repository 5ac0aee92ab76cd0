/*
 * Marks the category list and the usage counts as stale, in one place for the jobs that change
 * categories.
 */
#include "features/booking/application/booking_category_reload.h"

#include "features/booking/application/booking_providers.h"
#include "features/booking/application/booking_categories_providers.h"

#include "state/provider_container.h"

namespace zelmo {

void reloadBookingCategories(state::ProviderContainer& container) {
    container.invalidate(bookingCategoriesProvider);
    container.invalidate(booking_categories::categoryUsageProvider);
}

}  // namespace zelmo
