#include "shared/providers/database_revision_provider.h"

#include "shared/providers/supabase_client_provider.h"

#include "supabase/postgres_change.h"

#include <memory>

namespace zelmo {
namespace {

void buildRevisions(state::Ref& ref, state::StreamSink<int> sink) {
    supabase::SupabaseClient* client = ref.watch(supabaseClientProvider);
    auto revision = std::make_shared<int>(0);
    auto channel = client->channel(QStringLiteral("app-database-revision"));
    supabase::PostgresChangesFilter everyTable;
    everyTable.event = supabase::ChangeEvent::All;
    everyTable.schema = QStringLiteral("public");
    channel->onPostgresChanges(everyTable, [sink, revision](const supabase::PostgresChange&) {
        if (sink.isActive()) {
            sink.add(++*revision);
        }
    });
    // A channel that cannot subscribe just never bumps the counter; the channel retries by itself.
    channel->subscribe();
    sink.add(0);
    ref.onDispose([client, channel] { client->removeChannel(channel); });
}

}  // namespace

const state::StreamProvider<int> databaseRevisionProvider{"databaseRevision", buildRevisions};

}  // namespace zelmo
