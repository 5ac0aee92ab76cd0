/*
 * Reads call outcomes and pending callbacks from the backend, and writes a chosen outcome or a
 * callback's completion back. Each method runs its request inside asAppFailure, and the reads
 * convert their rows there too, so a malformed row surfaces the same way as a failed request. The
 * provider at the end gives the rest of the app the outcome list through the repository.
 */
#include "features/softphone/data/disposition_repository.h"

#include "core/data/backend_instant.h"
#include "core/data/json_values.h"
#include "core/data/paged_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"

#include "supabase/order_direction.h"

namespace zelmo {
namespace {

// Works for a type with a static fromMap taking a row. An exception from one row ends the whole
// conversion, so callers get a full list or a failure, not a partial list. No rows give an empty
// vector.
template <class Record>
std::vector<Record> recordsOf(const Json& rows) {
    std::vector<Record> records;
    for (const Json& row : rows) {
        records.push_back(Record::fromMap(row));
    }
    return records;
}

// Every parameter of the procedure, in its order; absent values go as nulls, never omitted.
Json saveArguments(const QString& callLogId, const CallDisposition& disposition, const std::optional<QString>& notes,
                   const std::optional<QDateTime>& callbackAt, const std::optional<ContactStatus>& contactStatus) {
    Json args = Json::object();
    args["p_call_log_id"] = callLogId.toStdString();
    args["p_disposition"] = disposition.label.toStdString();
    args["p_notes"] = textOrNull(notes);
    args["p_callback_at"] = textOrNull(callbackAt ? std::optional(backendInstant(*callbackAt)) : std::nullopt);
    args["p_contact_status"] = textOrNull(contactStatus ? std::optional(contactStatus->wire()) : std::nullopt);
    return args;
}

}  // namespace

QCoro::Task<std::vector<CallDisposition>> DispositionRepository::list() {
    return asAppFailure([this]() -> QCoro::Task<std::vector<CallDisposition>> {
        const Json rows = co_await m_client.from(QStringLiteral("call_dispositions"))
                              .select(QStringLiteral("id, label, color, sort_order"))
                              .eq(QStringLiteral("is_active"), true)
                              .order(QStringLiteral("sort_order"), supabase::descending)
                              .execute();
        co_return recordsOf<CallDisposition>(rows);
    });
}

// The parameters are taken by value so that they live in the coroutine frame until the request is
// done.
QCoro::Task<> DispositionRepository::save(QString callLogId, CallDisposition disposition, std::optional<QString> notes,
                                          std::optional<QDateTime> callbackAt,
                                          std::optional<ContactStatus> contactStatus) {
    Json args = saveArguments(callLogId, disposition, notes, callbackAt, contactStatus);
    co_return co_await asAppFailure([&]() -> QCoro::Task<> {
        // Moving the arguments out means this body can run only once. Capturing them by reference
        // works because save() stays suspended, with its frame intact, until the inner task ends.
        co_await m_client.rpc(QStringLiteral("save_call_disposition"), std::move(args)).execute();
    });
}

QCoro::Task<std::vector<DueCallback>> DispositionRepository::dueCallbacks() {
    return asAppFailure([this]() -> QCoro::Task<std::vector<DueCallback>> {
        // The select renames the embedded contacts row to "contact", the key that
        // DueCallback::fromMap looks for; the two must change together.
        QCoro::Task<Json> read = PagedReader::readAll(
            m_client.from(QStringLiteral("callbacks"))
                .select(QStringLiteral("id, scheduled_for, notes, status, contact:contacts(id, full_name, phone_primary)"))
                .eq(QStringLiteral("status"), QStringLiteral("pending"))
                .order(QStringLiteral("scheduled_for"), supabase::ascending),
            QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        co_return recordsOf<DueCallback>(rows);
    });
}

QCoro::Task<> DispositionRepository::completeCallback(QString id) {
    // The completion time is taken from the injected clock before the request starts, so a slow
    // request does not shift it.
    const Json values{{"status", "completed"}, {"completed_at", backendInstant(m_clock.now()).toStdString()}};
    co_return co_await asAppFailure([&]() -> QCoro::Task<> {
        // The id filter is what confines the update to one callback.
        co_await m_client.from(QStringLiteral("callbacks")).update(values).eq(QStringLiteral("id"), id).execute();
    });
}

const state::FutureProvider<std::vector<CallDisposition>> dispositionsProvider{
    "dispositions", [](state::Ref& ref) -> QCoro::Task<std::vector<CallDisposition>> {
        // Uses read, not watch, so a replaced repository does not by itself load the list again.
        co_return co_await ref.read(dispositionRepositoryProvider)->list();
    }};

}  // namespace zelmo
