#pragma once

#include "base/clock.h"
#include "features/leads/domain/lead.h"
#include "features/leads/domain/lead_batch.h"
#include "features/leads/domain/lead_call_status.h"
#include "features/leads/domain/lead_import_result.h"
#include "features/leads/domain/lead_import_row.h"

#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zelmo {

// Every backend access of the lead screens: the batches, the leads, an agent's changes to a lead,
// the batch a contact came from, and importing a mapped sheet as a new batch. Every failure leaves
// as an AppFailure. Holds no state of its own: an operation in flight, an import included, needs
// only the client and the clock, never the repository (the provider replaces it on every database
// revision, which an import causes twice per row).
class LeadRepository {
public:
    // The columns of every lead read: the lead, its batch's and category's names, its agent's name
    // and its contact (an inner join: a lead whose contact is gone is not listed).
    static constexpr const char* kSelect =
        "id, batch_id, contact_id, assigned_agent_id, category_id, call_status, attempt_count, last_attempt_at, "
        "callback_at, notes, extra_data, created_at, lead_batches(name), booking_categories(name), "
        "agent:profiles!leads_assigned_agent_id_fkey(full_name), "
        "contact:contacts!inner(full_name, phone_primary, phone_primary_e164, email, company, is_dnc, sms_opted_out)";
    static constexpr const char* kBatchSelect =
        "id, name, category_id, file_name, total_rows, imported_rows, skipped_rows, error_rows, created_at, "
        "booking_categories(name), uploaded_by:profiles(full_name)";
    // Rows sent to the backend per request when importing.
    static constexpr int kImportChunkSize = 1000;

    // The values updateLead writes; what is not given keeps its stored value.
    struct LeadChanges {
        std::optional<LeadCallStatus> callStatus = std::nullopt;
        std::optional<QDateTime> callbackAt = std::nullopt;
        std::optional<QString> notes = std::nullopt;
    };
    // Field key or header → column index, in the order given; stored with the batch as it is.
    using ColumnMapping = std::vector<std::pair<QString, int>>;
    // After each chunk of an import: the sheet rows dealt with so far, and all of them.
    using ImportProgress = std::function<void(int done, int total)>;

    // `client` and `clock` must outlive the repository, its copies and every operation they start.
    explicit LeadRepository(supabase::SupabaseClient* client, Clock& clock = Clock::system())
        : m_client(client), m_clock(&clock) {}

    // Every batch the user may see, newest first.
    QCoro::Task<std::vector<LeadBatch>> batches() const;

    // Every lead, newest first, narrowed by each argument given. `callbacksOnly` keeps the
    // "callback" outcome (together with another `status` nothing is left). A search with 3 or
    // more digits looks for its digits in the contact's E.164 phone, any other for the trimmed text
    // in the contact's name (ignoring case); either way the text stands for itself.
    QCoro::Task<std::vector<Lead>> leads(std::optional<QString> agentId = std::nullopt,
                                         std::optional<QString> batchId = std::nullopt,
                                         std::optional<LeadCallStatus> status = std::nullopt,
                                         bool callbacksOnly = false,
                                         std::optional<QString> search = std::nullopt) const;

    // Writes the given values of the lead (a callback time as UTC), and nothing when none is given.
    // Cannot clear a callback time.
    QCoro::Task<> updateLead(QString id, LeadChanges changes) const;

    // The name of the batch the contact's newest lead came from, trimmed; none for no lead, a blank
    // name or an answer that is not text.
    QCoro::Task<std::optional<QString>> batchNameForContact(QString contactId) const;

    // Imports the rows as a new batch and assigns each imported lead to the next agent of `agentIds`
    // in turn (a row that is not imported uses up no turn). Rows go to the backend in chunks of
    // kImportChunkSize, strictly in order; a chunk that meets a network failure, a time-out or a
    // server error is tried three times (1 s, then 2 s apart) before it and every later row get that
    // failure's message and nothing more is sent. A row without a usable phone never reaches the
    // backend. Throws AppFailure when no agent is given (nothing is written) or the batch cannot be
    // created; a failing final update of the batch's counts is reported in the result instead.
    QCoro::Task<LeadImportResult> import(std::vector<QString> agentIds, QString name, std::optional<QString> categoryId,
                                         ColumnMapping columnMapping, QString fileName, std::vector<LeadImportRow> rows,
                                         ImportProgress onProgress = {}) const;

private:
    supabase::SupabaseClient* m_client;
    Clock* m_clock;
};

}  // namespace zelmo
