/*
 * Holds the audit log's filter state and reads the matching entries from the backend.
 * auditEntriesProvider watches the session client and the three filters, so a change in one of
 * them runs load() again. Area and search text become conditions of the query, while sensitivity
 * is decided here on the parsed entries.
 */
#include "features/audit/presentation/audit_screen_providers.h"

#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "shared/providers/session_client_provider.h"

#include "supabase/order_direction.h"
#include "supabase/supabase_client.h"

namespace zelmo::audit {
namespace {

constexpr const char* kTable = "audit_logs";
// "user:profiles(...)" embeds the related profile under the key "user".
constexpr const char* kColumns =
    "id, action, entity_type, entity_id, old_value, new_value, ip_address, user_agent, created_at, "
    "user:profiles(full_name, email)";

// The filters are taken by value and moved into the lambda, because the read goes on after this
// call has returned and must not refer to the caller's variables.
QCoro::Task<std::vector<AuditEntry>> load(supabase::SupabaseClient* client, std::optional<QString> area,
                                          QString search, bool sensitiveOnly) {
    return asAppFailure([client, area = std::move(area), search = std::move(search),
                         sensitiveOnly]() mutable -> QCoro::Task<std::vector<AuditEntry>> {
        supabase::QueryBuilder query = client->from(QString::fromLatin1(kTable)).select(QString::fromLatin1(kColumns));
        if (area) {
            query.eq(QStringLiteral("entity_type"), *area);
        }
        // A search of nothing but spaces adds no condition. " buy " becomes "%buy%", which matches
        // the text anywhere in the action, in upper or lower case.
        if (const QString term = search.trimmed(); !term.isEmpty()) {
            // "%" and "_" typed in the search act as wildcards, as in the backend's own search.
            query.ilike(QStringLiteral("action"), QLatin1Char('%') + term + QLatin1Char('%'));
        }
        query.order(QStringLiteral("created_at"), supabase::descending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        // Taken once, so all rows without a readable time in this read get the same one.
        const QDateTime now = QDateTime::currentDateTime();
        std::vector<AuditEntry> entries;
        for (const RowReader& row : RowReader::rows(rows, QString::fromLatin1(kTable))) {
            AuditEntry entry = AuditEntry::fromMap(row.json(), now);
            // isSensitive() is a rule of AuditEntry, not a column, so the rows are fetched first
            // and the others dropped afterwards.
            if (!sensitiveOnly || entry.isSensitive()) {
                entries.push_back(std::move(entry));
            }
        }
        co_return entries;
    });
}

}  // namespace

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> areaFilterProvider{
    "auditAreaFilter", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};
const state::NotifierProvider<ValueNotifier<QString>> actionSearchProvider{
    "auditActionSearch", ValueNotifier<QString>::starting(QString())};
const state::NotifierProvider<ValueNotifier<bool>> sensitiveOnlyProvider{
    "auditSensitiveOnly", ValueNotifier<bool>::starting(false)};

// Each input is watched rather than read once; an input that was merely read would leave the list
// stale after a change.
const state::FutureProvider<std::vector<AuditEntry>> auditEntriesProvider{
    "auditEntries", [](state::Ref& ref) {
        return load(ref.watch(sessionClientProvider), ref.watch(areaFilterProvider), ref.watch(actionSearchProvider),
                    ref.watch(sensitiveOnlyProvider));
    }};

}  // namespace zelmo::audit
