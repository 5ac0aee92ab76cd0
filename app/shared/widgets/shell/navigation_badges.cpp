#include "shared/widgets/shell/navigation_badges.h"

#include "core/data/table_changes.h"
#include "shared/providers/session_client_provider.h"
#include "shared/widgets/shell/badge_count.h"

#include "supabase/supabase_client.h"

#include <QCoroTask>

#include <algorithm>
#include <limits>
#include <memory>

namespace zelmo {
namespace {

const QString kBookings = QStringLiteral("bookings");

// One count at a time: changes that arrive while a count is under way are covered by one more
// count after it, so a burst of changes costs two requests and the last count is never stale.
struct PendingCount {
    supabase::SupabaseClient* client;
    state::StreamSink<int> sink;
    bool running = false;
    bool again = false;
    bool stopped = false;
};

QCoro::Task<> recount(std::shared_ptr<PendingCount> state) {
    if (state->running) {
        state->again = true;
        co_return;
    }
    state->running = true;
    do {
        state->again = false;
        try {
            // What the bookings' Pending list holds: the new ones and those returned to their agent.
            QCoro::Task<qint64> count = state->client->from(kBookings)
                                            .select(QStringLiteral("id"))
                                            .in(QStringLiteral("booking_status"), {QStringLiteral("pending"), QStringLiteral("returned")})
                                            .count();
            const qint64 pending = co_await std::move(count);
            if (!state->stopped) {
                state->sink.add(int(std::clamp<qint64>(pending, 0, std::numeric_limits<int>::max())));
            }
        } catch (...) {
            // The badge keeps its last count; the next change counts again.
        }
    } while (state->again && !state->stopped);
    state->running = false;
}

void countPendingBookings(state::Ref& ref, state::StreamSink<int> sink) {
    auto state = std::make_shared<PendingCount>(PendingCount{ref.watch(sessionClientProvider), sink});
    auto changes = std::make_shared<TableChanges>(*state->client, kBookings, std::nullopt, [state] { recount(state); });
    ref.onDispose([state, changes] {
        state->stopped = true;
        changes->cancel();
    });
}

state::StreamProvider<int>::Builder sumOf(const char* table, int (*count)(const Json&)) {
    return [table, count](state::Ref& ref, state::StreamSink<int> sink) {
        supabase::SupabaseClient* client = ref.watch(sessionClientProvider);
        supabase::StreamOptions options;
        options.table = QString::fromLatin1(table);
        // A failure keeps the last count on the badge, so errors are not passed on.
        std::shared_ptr<supabase::TableStream> stream = client->stream(
            options, [sink, count](const Json& rows) { sink.add(count(rows)); }, [](std::exception_ptr) {});
        ref.onDispose([stream] { stream->cancel(); });
    };
}

}  // namespace

const state::StreamProvider<int> pendingBookingBadgeProvider{"pendingBookingBadge", countPendingBookings};
const state::StreamProvider<int> unreadSmsBadgeProvider{"unreadSmsBadge", sumOf("sms_threads", &BadgeCount::unreadMessages)};

}  // namespace zelmo
