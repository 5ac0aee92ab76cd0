/*
 * Reads one booking's status changes from the repository. As a family, the provider keeps a
 * separate result for each booking id, so invalidating one leaves the others in place.
 */
#include "features/booking/application/booking_detail_providers.h"

#include "features/booking/application/booking_providers.h"

namespace zelmo {

const state::FutureProviderFamily<std::vector<BookingStatusChange>, QString> bookingDetailHistoryProvider{
    "bookingDetailHistory", [](state::Ref& ref, QString bookingId) -> QCoro::Task<std::vector<BookingStatusChange>> {
        const std::shared_ptr<BookingRepository> repository = ref.watch(bookingRepositoryProvider);
        QCoro::Task<std::vector<BookingStatusChange>> read = repository->history(bookingId);
        co_return co_await std::move(read);
    }};

}  // namespace zelmo
