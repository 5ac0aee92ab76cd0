/*
 * Deletes one category by id as a session job, then has the dependent data reloaded.
 */
#include "features/booking/application/booking_category_delete.h"

#include "features/booking/application/booking_category_reload.h"
#include "features/booking/application/booking_providers.h"

#include "state/provider_container.h"

namespace zelmo {

BookingCategoryDelete::BookingCategoryDelete(state::ProviderContainer& container, ActionReporter reporter, QString categoryId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Deleting the category")),
      m_categoryId(std::move(categoryId)) {}

QCoro::Task<> BookingCategoryDelete::run() {
    const std::shared_ptr<BookingRepository> repository = container().read(bookingRepositoryProvider);
    // The reload comes after this await, so the lists are not read while the deletion is still in
    // progress.
    co_await step(repository->deleteCategory(m_categoryId));
    reloadBookingCategories(container());
}

}  // namespace zelmo
