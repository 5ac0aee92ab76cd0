/*
 * Counts bookings per category through the repository, as an asynchronous provider.
 */
#include "features/booking/application/booking_categories_providers.h"

#include "features/booking/application/booking_providers.h"

namespace zelmo::booking_categories {

const state::FutureProvider<std::map<QString, qint64>> categoryUsageProvider{
    "bookingCategoryUsage", [](state::Ref& ref) -> QCoro::Task<std::map<QString, qint64>> {
        // Watched for the dependency alone: the value is ignored, but a change in the list runs
        // the count again.
        ref.watch(bookingCategoriesProvider);
        const std::shared_ptr<BookingRepository> repository = ref.watch(bookingRepositoryProvider);
        QCoro::Task<std::map<QString, qint64>> counted = repository->categoryUsage();
        co_return co_await std::move(counted);
    }};

}  // namespace zelmo::booking_categories
