#include "shared/providers/database_revision_provider.h"

#include "shared/providers/revision_throttle.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"

#include "supabase/postgres_change.h"

#include <memory>

namespace zelmo {
namespace {

// A bulk write notifies once per row; every bump makes each watching list load again.
constexpr std::chrono::milliseconds kFoldWindow{250};

void buildRevisions(state::Ref& ref, state::StreamSink<int> sink) {
    supabase::SupabaseClient* client = ref.watch(supabaseClientProvider);
    auto throttle = std::make_shared<RevisionThrottle>(*ref.read(uiClockProvider), kFoldWindow,
                                                       [sink, revision = 0]() mutable {
                                                           if (sink.isActive()) {
                                                               sink.add(++revision);
                                                           }
                                                       });
    auto channel = client->channel(QStringLiteral("app-database-revision"));
    supabase::PostgresChangesFilter everyTable;
    everyTable.event = supabase::ChangeEvent::All;
    everyTable.schema = QStringLiteral("public");
    channel->onPostgresChanges(everyTable, [weak = std::weak_ptr(throttle)](const supabase::PostgresChange&) {
        if (const auto live = weak.lock()) {
            live->changed();
        }
    });
    // A channel that cannot subscribe just never bumps the counter; the channel retries by itself.
    channel->subscribe();
    sink.add(0);
    // The throttle ends with the build, and its timer with it, whatever keeps the channel alive.
    ref.onDispose([client, channel, throttle]() mutable {
        client->removeChannel(channel);
        throttle.reset();
    });
}

}  // namespace

const state::StreamProvider<int> databaseRevisionProvider{"databaseRevision", buildRevisions};

}  // namespace zelmo
