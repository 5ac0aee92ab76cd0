#include "shell/navigation_badges.h"

#include "core/data/table_changes.h"
#include "shared/providers/session_client_provider.h"

#include "supabase/supabase_client.h"

#include <QCoroTask>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

namespace zelmo {
namespace {

// Asks the backend for one badge's whole count.
using CountQuery = QCoro::Task<qint64> (*)(supabase::SupabaseClient* client);

// One count at a time: changes that arrive while a count is under way are covered by one more
// count after it, so a burst of changes costs two requests and the last count is never stale.
struct LiveCount {
    supabase::SupabaseClient* client;
    CountQuery query;
    state::StreamSink<int> sink;
    bool running = false;
    bool again = false;
    bool stopped = false;
};

QCoro::Task<> recount(std::shared_ptr<LiveCount> state) {
    if (state->running) {
        state->again = true;
        co_return;
    }
    state->running = true;
    do {
        state->again = false;
        try {
            QCoro::Task<qint64> count = state->query(state->client);
            const qint64 total = co_await std::move(count);
            if (!state->stopped) {
                state->sink.add(int(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max())));
            }
        } catch (...) {
            // The badge keeps its last count; the next change counts again.
        }
    } while (state->again && !state->stopped);
    state->running = false;
}

// Counts again whenever the rows of `table` that the user may see change.
state::StreamProvider<int>::Builder countOnChanges(const char* table, CountQuery query) {
    return [table, query](state::Ref& ref, state::StreamSink<int> sink) {
        auto state = std::make_shared<LiveCount>(LiveCount{ref.watch(sessionClientProvider), query, sink});
        auto changes = std::make_shared<TableChanges>(*state->client, QString::fromLatin1(table), std::nullopt,
                                                      [state] { recount(state); });
        ref.onDispose([state, changes] {
            state->stopped = true;
            changes->cancel();
        });
    };
}

// What the bookings' Pending list holds: the new ones and those returned to their agent.
QCoro::Task<qint64> pendingBookings(supabase::SupabaseClient* client) {
    return client->from(QStringLiteral("bookings"))
        .select(QStringLiteral("id"))
        .in(QStringLiteral("booking_status"), {QStringLiteral("pending"), QStringLiteral("returned")})
        .count();
}

QCoro::Task<qint64> unreadMessages(supabase::SupabaseClient* client) {
    QCoro::Task<Json> call = client->rpc(QStringLiteral("sms_unread_total")).execute();
    const Json total = co_await std::move(call);
    if (!total.is_number_integer()) {
        throw std::runtime_error("the unread-message total is not a whole number");
    }
    co_return total.get<qint64>();
}

}  // namespace

const state::StreamProvider<int> pendingBookingBadgeProvider{"pendingBookingBadge", countOnChanges("bookings", pendingBookings)};
const state::StreamProvider<int> unreadSmsBadgeProvider{"unreadSmsBadge", countOnChanges("sms_threads", unreadMessages)};

}  // namespace zelmo
