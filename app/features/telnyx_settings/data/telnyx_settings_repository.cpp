/*
 * Reads and writes the telephony settings row, calls the server functions and merges three tables
 * into a billing history. Database and function calls run inside asAppFailure(), while the
 * diagnostics methods check the reply's shape outside it, after _invoke() has returned. Replies
 * that are objects pass through objectOrEmpty(), so a null one reads as an object without fields.
 * The tasks use `this`, so the repository must outlive them; the providers and jobs hold a shared
 * pointer while they wait.
 */
#include "features/telnyx_settings/data/telnyx_settings_repository.h"

#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/errors/row_type_error.h"
#include "shared/providers/secret_flags.h"

#include "supabase/order_direction.h"
#include "supabase/supabase_client.h"

#include <algorithm>

namespace zelmo {
namespace {

const QString kTable = QStringLiteral("telnyx_settings");

// A reply that must be an object or nothing.
Json objectOrEmpty(const Json& reply, const char* what) {
    // Null counts as "no fields", which lets the callers' fallbacks apply; an array, string or
    // number throws instead.
    if (reply.is_null()) {
        return Json::object();
    }
    if (!reply.is_object()) {
        throw RowTypeError(QString::fromLatin1(what), QStringLiteral("an object"));
    }
    return reply;
}

QString textOr(const RowReader& reply, const char* key, const QString& fallback) {
    return reply.text(key).value_or(fallback);
}

// One table of charges and how its rows become entries. `columns` must name id, which
// billingHistory() pages by, and the target, amount and time columns that appendEntries() reads.
struct HistorySource {
    const char* table;
    const char* columns;
    const char* target;
    const char* amount;
    const char* time;
    const char* kind;
    const char* notNull;  // the column that must hold a value
    QString prefix;
    QString suffix;
};

supabase::QueryBuilder historyQuery(supabase::SupabaseClient& client, const HistorySource& source) {
    const QString amount = QString::fromLatin1(source.amount);
    // The negated null test means "is not null". For numbers it covers purchased_at, because that
    // column becomes the entry's required time.
    return client.from(QString::fromLatin1(source.table))
        .select(QString::fromLatin1(source.columns))
        .filter(supabase::Filter::is(QString::fromLatin1(source.notNull), std::nullopt).negated())
        .gt(amount, 0)
        .order(QString::fromLatin1(source.time), supabase::descending);
}

// Appends to what is already in `entries`, so one list can collect several tables. The order is
// settled later by billingHistory().
void appendEntries(const Json& rows, const HistorySource& source, std::vector<BillingEntry>& entries) {
    for (const RowReader& row : RowReader::rows(rows, QString::fromLatin1(source.table))) {
        BillingEntry entry;
        entry.description = source.prefix + row.text(source.target).value_or(QString()) + source.suffix;
        entry.amount = row.decimal(source.amount).value_or(0);
        // Read before the amount is tested, so even a row that is then dropped needs its time.
        entry.occurredAt = row.requiredTimestamp(source.time);
        entry.kind = QString::fromLatin1(source.kind);
        // Checks again what the query filtered: an amount that gives no number has become 0 above
        // and is left out.
        if (entry.amount > 0) {
            entries.push_back(std::move(entry));
        }
    }
}

}  // namespace

QCoro::Task<TelnyxSettings> TelnyxSettingsRepository::load() {
    return asAppFailure([this]() -> QCoro::Task<TelnyxSettings> {
        QCoro::Task<> flags = refreshSecretFlags(m_client);
        // Awaited before the row is read, so that the row can already show the refreshed flags.
        co_await std::move(flags);
        // The limit keeps maybeSingle() to one row at most, and its null for no row becomes the
        // defaults below.
        QCoro::Task<Json> read = m_client.from(kTable).select().limit(1).maybeSingle();
        const Json row = co_await std::move(read);
        co_return row.is_null() ? TelnyxSettings{} : TelnyxSettings::fromMap(row);
    });
}

QCoro::Task<> TelnyxSettingsRepository::save(TelnyxSettings settings) {
    return asAppFailure([this, settings = std::move(settings)]() mutable -> QCoro::Task<> {
        Json values = settings.toMap();
        const std::optional<QString> userId = m_client.auth().currentUserId();
        // Without a signed-in user an explicit null is sent, which overwrites the earlier editor's
        // id on an update.
        values["updated_by"] = userId ? Json(userId->toStdString()) : Json(nullptr);
        if (!settings.id) {
            QCoro::Task<Json> insert = m_client.from(kTable).insert(std::move(values)).execute();
            co_await std::move(insert);
            co_return;
        }
        // Asking for the id back tells a row that is gone from a write that changed nothing.
        QCoro::Task<Json> update =
            m_client.from(kTable).update(std::move(values)).eq(QStringLiteral("id"), *settings.id).select(QStringLiteral("id")).execute();
        const Json written = co_await std::move(update);
        // An update whose id matches no row is no error for the server; it just returns an empty
        // list, which is turned into a failure here.
        if (!written.is_array() || written.empty()) {
            throw AppFailure(QStringLiteral("That record no longer exists."), QStringLiteral("P0002"));
        }
    });
}

// Converts only failures of the call itself. The reply comes back unchecked, and each caller tests
// its shape.
QCoro::Task<Json> TelnyxSettingsRepository::_invoke(QString action) {
    return asAppFailure([this, action = std::move(action)]() mutable -> QCoro::Task<Json> {
        QCoro::Task<Json> invoke =
            m_client.functions().invoke(QStringLiteral("telnyx-diagnostics"), Json{{"action", action.toStdString()}});
        const Json reply = co_await std::move(invoke);
        co_return reply;
    });
}

QCoro::Task<WebhookUrls> TelnyxSettingsRepository::webhookUrls() {
    QCoro::Task<Json> invoke = _invoke(QStringLiteral("whoami"));
    const Json reply = objectOrEmpty(co_await std::move(invoke), "whoami");
    const RowReader read(reply, QStringLiteral("whoami"));
    // Missing addresses become empty strings, not an error.
    co_return WebhookUrls{textOr(read, "sms_webhook_url", {}), textOr(read, "voice_webhook_url", {})};
}

QCoro::Task<TelnyxBalance> TelnyxSettingsRepository::balance() {
    QCoro::Task<Json> invoke = _invoke(QStringLiteral("balance"));
    const Json reply = objectOrEmpty(co_await std::move(invoke), "balance");
    const RowReader read(reply, QStringLiteral("balance"));
    // The figures stay text. An empty reply gives a balance of "0", a credit limit of "0" and
    // "USD".
    co_return TelnyxBalance{textOr(read, "balance", QStringLiteral("0")), textOr(read, "credit_limit", QStringLiteral("0")),
                            textOr(read, "currency", QStringLiteral("USD"))};
}

// `key` is kept as a bare pointer across the wait, so it must outlive the task; both callers pass
// literals. It names the list within the reply and also serves as the label in a shape error.
QCoro::Task<std::vector<DiagnosticResult>> TelnyxSettingsRepository::results(QString action, const char* key) {
    // Passed as a copy, because the name is needed again below to label the reader.
    QCoro::Task<Json> invoke = _invoke(action);
    const Json reply = objectOrEmpty(co_await std::move(invoke), key);
    std::vector<DiagnosticResult> list;
    for (const RowReader& item : RowReader(reply, action).objects(key)) {
        list.push_back(DiagnosticResult::fromMap(item.json()));
    }
    co_return list;
}

QCoro::Task<std::vector<DiagnosticResult>> TelnyxSettingsRepository::testConnection() {
    return results(QStringLiteral("test_connection"), "results");
}

QCoro::Task<std::vector<DiagnosticResult>> TelnyxSettingsRepository::verifyWebhook() {
    return results(QStringLiteral("verify_webhook"), "checks");
}

QCoro::Task<Json> TelnyxSettingsRepository::syncNumbers() {
    return asAppFailure([this]() -> QCoro::Task<Json> {
        QCoro::Task<Json> invoke = m_client.functions().invoke(QStringLiteral("sync-numbers"), Json::object());
        const Json reply = co_await std::move(invoke);
        // This shape check sits inside asAppFailure(), unlike the ones in the diagnostics methods.
        co_return objectOrEmpty(reply, "sync-numbers");
    });
}

QCoro::Task<std::vector<BillingEntry>> TelnyxSettingsRepository::billingHistory() {
    return asAppFailure([this]() -> QCoro::Task<std::vector<BillingEntry>> {
        // A number gives one entry dated at its purchase, not one for each month, with a text such
        // as "Number X monthly charge". Messages and calls give one entry for each row with a
        // cost.
        const HistorySource sources[] = {
            {"phone_numbers", "id, phone_number, monthly_cost, purchased_at", "phone_number", "monthly_cost", "purchased_at",
             "number", "purchased_at", QStringLiteral("Number "), QStringLiteral(" monthly charge")},
            {"sms_logs", "id, to_number, cost, created_at", "to_number", "cost", "created_at", "sms", "cost", QStringLiteral("SMS to "), {}},
            {"call_logs", "id, to_number, cost, started_at", "to_number", "cost", "started_at", "call", "cost", QStringLiteral("Call to "), {}},
        };
        // All three are in flight together; each is awaited in turn.
        const QString key = QStringLiteral("id");
        // Paging by the unique id column goes with reading past the row cap.
        QCoro::Task<Json> numbers = PagedReader::readAll(historyQuery(m_client, sources[0]), key);
        QCoro::Task<Json> messages = PagedReader::readAll(historyQuery(m_client, sources[1]), key);
        QCoro::Task<Json> calls = PagedReader::readAll(historyQuery(m_client, sources[2]), key);
        const Json numberRows = co_await std::move(numbers);
        const Json messageRows = co_await std::move(messages);
        const Json callRows = co_await std::move(calls);
        std::vector<BillingEntry> entries;
        appendEntries(numberRows, sources[0], entries);
        appendEntries(messageRows, sources[1], entries);
        appendEntries(callRows, sources[2], entries);
        // Each table arrives sorted on its own, so the joined list needs sorting again. Being
        // stable, the sort leaves equal times in the order appended: a call and a number both at
        // 10:00 and a text at 12:00 come out as text, number, call.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const BillingEntry& a, const BillingEntry& b) { return a.occurredAt > b.occurredAt; });
        co_return entries;
    });
}

}  // namespace zelmo
