/*
 * Keeps the pipeline's choices in small notifiers and derives two queries from them, one listing
 * bookings and one counting them per stage. Each query watches just the inputs it uses, and a
 * change of one of those runs it again. The watches come before the first `co_await`, so the
 * dependencies are in place before the request is waited for.
 */
#include "features/booking/application/booking_screen_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "features/booking/application/booking_providers.h"

namespace zelmo::booking_pipeline {

const state::NotifierProvider<ValueNotifier<BookingStatus>> tabProvider{
    "bookingPipelineTab", ValueNotifier<BookingStatus>::starting(BookingStatus::pending)};
const state::NotifierProvider<ValueNotifier<std::optional<QString>>> categoryFilterProvider{
    "bookingPipelineCategory", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};
const state::NotifierProvider<ValueNotifier<QString>> searchProvider{"bookingPipelineSearch",
                                                                     ValueNotifier<QString>::starting(QString())};
// Neither query below watches the selection, so ticking a booking loads nothing.
const state::NotifierProvider<ValueNotifier<QSet<QString>>> selectionProvider{
    "bookingPipelineSelection", ValueNotifier<QSet<QString>>::starting(QSet<QString>())};

const state::FutureProvider<std::vector<Booking>> bookingsProvider{
    "bookingPipelineBookings", [](state::Ref& ref) -> QCoro::Task<std::vector<Booking>> {
        const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
        // Returning before the other watches means that, while nobody is signed in, typing a
        // search or changing the tab does not run this again.
        if (!signedIn) {
            co_return std::vector<Booking>{};
        }
        const std::shared_ptr<BookingRepository> repository = ref.watch(bookingRepositoryProvider);
        BookingListFilter filter;
        filter.search = ref.watch(searchProvider);
        filter.status = ref.watch(tabProvider);
        filter.categoryId = ref.watch(categoryFilterProvider);
        // For other roles `agentId` stays unset, and the repository then adds no condition on the
        // agent.
        if (signedIn->role == AppRole::agent) {
            filter.agentId = signedIn->id;
        }
        // The local `repository` keeps the object alive while its request is awaited, even when
        // the provider has moved on to a new one.
        QCoro::Task<std::vector<Booking>> listed = repository->bookings(std::move(filter));
        co_return co_await std::move(listed);
    }};

const state::FutureProvider<BookingRepository::StatusCounts> countsProvider{
    "bookingPipelineCounts", [](state::Ref& ref) -> QCoro::Task<BookingRepository::StatusCounts> {
        if (!ref.watch(signedInUserProvider)) {
            co_return BookingRepository::StatusCounts{};
        }
        const std::shared_ptr<BookingRepository> repository = ref.watch(bookingRepositoryProvider);
        const std::optional<QString> category = ref.watch(categoryFilterProvider);
        QCoro::Task<BookingRepository::StatusCounts> counted = repository->statusCounts(category);
        co_return co_await std::move(counted);
    }};

}  // namespace zelmo::booking_pipeline
