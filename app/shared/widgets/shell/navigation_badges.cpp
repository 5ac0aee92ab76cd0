#include "shared/widgets/shell/navigation_badges.h"

#include "shared/providers/supabase_client_provider.h"
#include "shared/widgets/shell/badge_count.h"

#include "supabase/supabase_client.h"

#include <memory>

namespace zelmo {
namespace {

state::StreamProvider<int>::Builder countOf(const char* table, int (*count)(const Json&)) {
    return [table, count](state::Ref& ref, state::StreamSink<int> sink) {
        supabase::SupabaseClient* client = ref.watch(supabaseClientProvider);
        supabase::StreamOptions options;
        options.table = QString::fromLatin1(table);
        // A failure keeps the last count on the badge, so errors are not passed on.
        std::shared_ptr<supabase::TableStream> stream = client->stream(
            options, [sink, count](const Json& rows) { sink.add(count(rows)); }, [](std::exception_ptr) {});
        ref.onDispose([stream] { stream->cancel(); });
    };
}

}  // namespace

const state::StreamProvider<int> pendingBookingBadgeProvider{"pendingBookingBadge",
                                                             countOf("bookings", &BadgeCount::pendingBookings)};
const state::StreamProvider<int> unreadSmsBadgeProvider{"unreadSmsBadge", countOf("sms_threads", &BadgeCount::unreadMessages)};

}  // namespace zelmo
