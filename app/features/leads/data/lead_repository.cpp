/*
 * Reads and writes the lead tables through the Supabase client and turns the JSON answers into
 * domain objects. The two list reads build a query, page through it with PagedReader and map the
 * rows with fromMap, while updateLead sends a partial update and batchNameForContact calls a
 * database function. These four run inside asAppFailure, so a row that fails to parse is converted
 * like a failed request. An import is handed to a LeadImport, which gets the client and the clock.
 * In each operation the request is started before the first co_await, because m_client must be
 * read while the repository still exists.
 */
#include "features/leads/data/lead_repository.h"

#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "features/leads/data/lead_import.h"
#include "features/leads/data/lead_search.h"

#include "supabase/order_direction.h"

namespace zelmo {

// Every coroutine below copies what it needs before its first suspension and never touches the
// repository afterwards: the provider may replace (and destroy) it while a call is in flight.

QCoro::Task<std::vector<LeadBatch>> LeadRepository::batches() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<LeadBatch>> {
        // Every batch, past the server's 1,000-row cap: the oldest would otherwise vanish from the
        // filters without notice.
        QCoro::Task<Json> read = PagedReader::readAll(
            m_client->from(QStringLiteral("lead_batches"))
                .select(QString::fromLatin1(kBatchSelect))
                .order(QStringLiteral("created_at"), supabase::descending),
            QStringLiteral("id"));
        // From here on the repository may be gone, so what follows works on locals alone. One
        // malformed row throws out of the loop and fails the whole read instead of shortening the
        // list.
        const Json rows = co_await std::move(read);
        std::vector<LeadBatch> batches;
        for (const RowReader& row : RowReader::rows(rows, QStringLiteral("lead_batches"))) {
            batches.push_back(LeadBatch::fromMap(row.json()));
        }
        co_return batches;
    });
}

QCoro::Task<std::vector<Lead>> LeadRepository::leads(std::optional<QString> agentId, std::optional<QString> batchId,
                                                     std::optional<LeadCallStatus> status, bool callbacksOnly,
                                                     std::optional<QString> search) const {
    // The outer function is not a coroutine itself: its parameters die when it returns the task.
    // They are therefore moved into the lambda.
    return asAppFailure([this, agentId = std::move(agentId), batchId = std::move(batchId), status = std::move(status),
                         callbacksOnly, search = std::move(search)]() mutable -> QCoro::Task<std::vector<Lead>> {
        supabase::QueryBuilder query = m_client->from(QStringLiteral("leads")).select(QString::fromLatin1(kSelect));
        if (batchId) {
            query.eq(QStringLiteral("batch_id"), *batchId);
        }
        if (agentId) {
            query.eq(QStringLiteral("assigned_agent_id"), *agentId);
        }
        if (status) {
            query.eq(QStringLiteral("call_status"), status->wire());
        }
        // This adds a second condition on the same column instead of replacing the one above, and
        // conditions are joined by AND. With status "booked" a row would have to be both "booked"
        // and "callback", so none matches.
        if (callbacksOnly) {
            query.eq(QStringLiteral("call_status"), LeadCallStatus(LeadCallStatus::callback).wire());
        }
        if (search) {
            // A blank search yields no condition and leaves the list as it is.
            if (const auto condition = LeadSearch::contactFilter(*search)) {
                // The condition on the embedded contact narrows the leads themselves because
                // kSelect embeds it with !inner. With a plain embed, leads that do not match would
                // still be listed, with a null contact.
                query.filterEmbedded(QStringLiteral("contact"), *condition);
            }
        }
        query.order(QStringLiteral("created_at"), supabase::descending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        std::vector<Lead> leads;
        leads.reserve(rows.size());
        for (const RowReader& row : RowReader::rows(rows, QStringLiteral("leads"))) {
            leads.push_back(Lead::fromMap(row.json()));
        }
        co_return leads;
    });
}

QCoro::Task<> LeadRepository::updateLead(QString id, LeadChanges changes) const {
    return asAppFailure([this, id = std::move(id), changes = std::move(changes)]() mutable -> QCoro::Task<> {
        // Holds the given columns alone, so the update leaves the others untouched. A given but
        // empty note is still written, as "".
        Json values = Json::object();
        if (changes.callStatus) {
            values["call_status"] = changes.callStatus->wire().toStdString();
        }
        if (changes.callbackAt) {
            // Converted to UTC so the text carries a "Z" and names one instant: 14:30 at UTC+2 is
            // sent as 12:30:00.000Z.
            values["callback_at"] = changes.callbackAt->toUTC().toString(Qt::ISODateWithMs).toStdString();
        }
        if (changes.notes) {
            values["notes"] = changes.notes->toStdString();
        }
        if (values.empty()) {
            co_return;
        }
        // The id condition confines the update to this one lead.
        QCoro::Task<Json> write =
            m_client->from(QStringLiteral("leads")).update(std::move(values)).eq(QStringLiteral("id"), id).execute();
        co_await std::move(write);
    });
}

QCoro::Task<std::optional<QString>> LeadRepository::batchNameForContact(QString contactId) const {
    return asAppFailure([this, contactId = std::move(contactId)]() mutable -> QCoro::Task<std::optional<QString>> {
        Json args = Json::object();
        args["p_contact_id"] = contactId.toStdString();
        QCoro::Task<Json> call = m_client->rpc(QStringLiteral("lead_source_for_contact"), std::move(args)).execute();
        const Json answer = co_await std::move(call);
        // A JSON null lands here too and means that no name is known.
        if (!answer.is_string()) {
            co_return std::nullopt;
        }
        const QString name = QString::fromStdString(answer.get<std::string>()).trimmed();
        // "  Spring list " comes back as "Spring list", while a name of spaces trims to nothing
        // and counts as none.
        co_return name.isEmpty() ? std::nullopt : std::optional(name);
    });
}

QCoro::Task<LeadImportResult> LeadRepository::import(std::vector<QString> agentIds, QString name,
                                                     std::optional<QString> categoryId, ColumnMapping columnMapping,
                                                     QString fileName, std::vector<LeadImportRow> rows,
                                                     ImportProgress onProgress) const {
    // The import object lives in this coroutine's frame, and the co_await below keeps that frame
    // alive until the run ends. Returning the inner task directly would destroy the object while
    // its work is in flight. The members are read here, before any suspension.
    LeadImport run(*m_client, *m_clock, std::move(agentIds), std::move(name), std::move(categoryId),
                   std::move(columnMapping), std::move(fileName), std::move(rows), std::move(onProgress));
    QCoro::Task<LeadImportResult> running = run.run();
    co_return co_await std::move(running);
}

}  // namespace zelmo
