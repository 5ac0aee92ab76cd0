#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "features/leads/data/lead_repository.h"
#include "features/leads/domain/lead_import_result.h"
#include "features/leads/domain/lead_import_row.h"

#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace zelmo {

// One run of LeadRepository::import: creates the batch, sends the usable rows in chunks to
// "import_lead_rows" (or, on a backend without it, row by row to "import_lead_row"), tallies the
// answers and stores the counts with the batch. A chunk's JSON is built only as it is sent, so a
// large sheet is held once, as records. The run owns its inputs and touches nothing else but the
// client and the clock.
class LeadImport {
public:
    LeadImport(supabase::SupabaseClient& client, Clock& clock, std::vector<QString> agentIds, QString name,
               std::optional<QString> categoryId, LeadRepository::ColumnMapping columnMapping, QString fileName,
               std::vector<LeadImportRow> rows, LeadRepository::ImportProgress onProgress);

    // Runs once.
    QCoro::Task<LeadImportResult> run();

    // Whether trying again may help: no answer, a time-out or a server error.
    static bool isTransient(const std::exception_ptr& error);

private:
    enum class Mode { chunks, rowByRow, stopped };

    QCoro::Task<QString> insertBatch();
    // Sends the rows at these indexes the way the run is going; every row ends up tallied or failed.
    QCoro::Task<> send(std::vector<int> chunk);
    // False when the chunk was not dealt with because the run has to go on another way (row by row,
    // or stopped).
    QCoro::Task<bool> sendChunk(const std::vector<int>& chunk);
    QCoro::Task<> sendRowByRow(const std::vector<int>& chunk);
    QCoro::Task<> updateBatch();
    // Runs the request made by `request` up to three times while it fails transiently, waiting 1 s
    // and then 2 s; rethrows the last failure.
    QCoro::Task<Json> withRetries(std::function<QCoro::Task<Json>()> request);

    Json chunkJson(const std::vector<int>& chunk) const;
    // One answer of either procedure for the row at `index`; true when it was imported.
    bool tally(int index, const Json& answer);
    // Notes the row at `index` as not imported, under its number in the sheet.
    void fail(int index, const QString& reason);
    QString trimmedPhone(int index) const;

    supabase::SupabaseClient* m_client;
    Clock* m_clock;
    std::vector<QString> m_agentIds;
    QString m_name;
    std::optional<QString> m_categoryId;
    LeadRepository::ColumnMapping m_columnMapping;
    QString m_fileName;
    std::vector<LeadImportRow> m_rows;
    LeadRepository::ImportProgress m_onProgress;

    Mode m_mode = Mode::chunks;
    // Why sending stopped; every row that was not sent gets it.
    QString m_stopReason;
    int m_chunksSent = 0;
    qint64 m_turn = 0;
    LeadImportResult m_result;
};

}  // namespace zelmo
