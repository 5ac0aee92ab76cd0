/*
 * Joins a realtime channel for one table and turns both going live and each reported row change
 * into the same argument-free callback. The constructor registers the change handler before it
 * subscribes. A Closed status drops the channel through cancel() first and reports the end
 * afterwards.
 */
#include "core/data/table_changes.h"

#include "supabase/errors.h"

#include <atomic>
#include <memory>

namespace zelmo {

TableChanges::TableChanges(supabase::SupabaseClient& client, QString table,
                           std::optional<std::pair<QString, supabase::FilterValue>> equals, Callback onChange,
                           EndCallback onEnd)
    : m_client(client) {
    // Shared by all instances and atomic, so two watchers of "leads" get separate topics, such as
    // changes:leads:1 and changes:leads:2.
    static std::atomic<quint64> counter{0};
    m_channel = client.channel(QStringLiteral("changes:") + table + QLatin1Char(':') + QString::number(++counter));
    supabase::PostgresChangesFilter filter;
    filter.table = table;
    if (equals) {
        filter.filter = supabase::PostgresChangesFilter::equals(equals->first, equals->second);
    }
    // One callback serves going live and every change, so whatever it keeps (a count of changes)
    // is kept once.
    auto changed = std::make_shared<Callback>(std::move(onChange));
    m_channel->onPostgresChanges(filter, [changed](const supabase::PostgresChange&) { (*changed)(); });
    m_channel->subscribe([this, changed, onEnd](supabase::ChannelStatus status, const QString&) {
        if (status == supabase::ChannelStatus::Subscribed) {
            (*changed)();
        } else if (status == supabase::ChannelStatus::Closed) {
            cancel();
            if (onEnd) {
                onEnd(std::make_exception_ptr(
                    supabase::RealtimeError(QStringLiteral("The server closed the channel of table changes"))));
            }
        }
    });
}

TableChanges::~TableChanges() { cancel(); }

void TableChanges::cancel() {
    // The member is emptied before the channel is removed, so a second call, such as the
    // destructor's after a Closed status, does nothing.
    if (auto channel = std::exchange(m_channel, nullptr)) {
        m_client.removeChannel(channel);
    }
}

}  // namespace zelmo
