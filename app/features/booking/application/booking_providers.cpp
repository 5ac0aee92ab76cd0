/*
 * Ties the booking data to the session: the repository is built on the session's client, the
 * categories are read through it, and two counters turn live changes of the bookings table into
 * numbers that can be watched. A new database revision replaces the repository and so reruns what
 * watches it, while the counters watch the client alone.
 */
#include "features/booking/application/booking_providers.h"

#include "core/data/table_changes.h"
#include "features/auth/application/signed_in_user.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/session_client_provider.h"

#include <optional>
#include <utility>

namespace zelmo {
namespace {

const QString kBookings = QStringLiteral("bookings");

// The parameter keeps the repository alive in the coroutine frame until the read ends, even if the
// provider has replaced it by then.
QCoro::Task<std::vector<BookingCategory>> loadCategories(std::shared_ptr<BookingRepository> repository) {
    QCoro::Task<std::vector<BookingCategory>> read = repository->categories();
    co_return co_await std::move(read);
}

// Counts the signals of `changes` into `sink`, from 0.
void countChanges(state::Ref& ref, state::StreamSink<int> sink,
                  std::optional<std::pair<QString, supabase::FilterValue>> equals) {
    supabase::SupabaseClient* client = ref.watch(sessionClientProvider);
    // Shared because the callback outlives this function. The value is sent before it is raised,
    // so three signals give 0, 1 and 2.
    auto count = std::make_shared<int>(0);
    auto changes = std::make_shared<TableChanges>(
        *client, kBookings, std::move(equals), [sink, count] { sink.add((*count)++); },
        [sink](std::exception_ptr error) { sink.addError(std::move(error)); });
    // This capture is the reference that keeps `changes` past the end of this function; disposal
    // then cancels the subscription.
    ref.onDispose([changes] { changes->cancel(); });
}

}  // namespace

const state::Provider<std::shared_ptr<BookingRepository>> bookingRepositoryProvider{
    "bookingRepository", [](state::Ref& ref) {
        ref.watch(databaseRevisionProvider);
        // The client is watched, so a new one rebuilds the repository; the clock is only read, so
        // it does not.
        return std::make_shared<BookingRepository>(ref.watch(sessionClientProvider), *ref.read(appClockProvider));
    }};

const state::FutureProvider<std::vector<BookingCategory>> bookingCategoriesProvider{
    "bookingCategories", [](state::Ref& ref) {
        ref.watch(signedInUserProvider);
        return loadCategories(ref.watch(bookingRepositoryProvider));
    }};

const state::StreamProvider<int> bookingsChangeProvider{
    "bookingsChange", [](state::Ref& ref, state::StreamSink<int> sink) { countChanges(ref, sink, std::nullopt); }};

const state::StreamProviderFamily<int, QString> bookingChangeProvider{
    "bookingChange",
    [](state::Ref& ref, state::StreamSink<int> sink, const QString& bookingId) {
        countChanges(ref, sink, std::pair(QStringLiteral("id"), supabase::FilterValue(bookingId)));
    },
    state::autoDispose};

}  // namespace zelmo
