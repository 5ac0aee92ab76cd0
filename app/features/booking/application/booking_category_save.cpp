/*
 * Writes one category through the repository as a session job; the same call serves new and
 * existing ones, told apart by the optional id. The reload follows the awaited save, so the lists
 * are not read before it has finished.
 */
#include "features/booking/application/booking_category_save.h"

#include "features/booking/application/booking_category_reload.h"
#include "features/booking/application/booking_providers.h"

#include "state/provider_container.h"

namespace zelmo {

BookingCategorySave::BookingCategorySave(state::ProviderContainer& container, ActionReporter reporter, Category category)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the category")), m_category(std::move(category)) {}

QCoro::Task<> BookingCategorySave::run() {
    const std::shared_ptr<BookingRepository> repository = container().read(bookingRepositoryProvider);
    // The repository trims the name and writes the colour as "#RRGGBB".
    co_await step(repository->saveCategory(m_category.id, m_category.name, m_category.color, m_category.isActive,
                                           m_category.sortOrder));
    reloadBookingCategories(container());
}

}  // namespace zelmo
