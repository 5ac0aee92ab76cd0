#pragma once

#include "features/auth/application/session_job.h"
#include "features/leads/data/lead_repository.h"
#include "features/leads/domain/lead_import_result.h"
#include "features/leads/domain/lead_import_row.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// A sheet of leads imported as one job of the session: its rows are built, then imported chunk by chunk
// (the sheet rows dealt with so far are its progress), then the batches read again (the lead lists follow
// the database's revision). Once the rows are being built the import goes through whatever happens to
// the dialog that asked for it; when that has gone, its result or its failure goes to the window while
// the same session is shown, and to the log.
class LeadSheetImport final : public SessionJobOf<LeadImportResult> {
public:
    struct Batch {
        std::vector<QString> agentIds;
        QString name;
        std::optional<QString> categoryId = std::nullopt;
        LeadRepository::ColumnMapping columnMapping = {};
        QString fileName;
    };

    LeadSheetImport(state::ProviderContainer& container, ActionReporter reporter,
                    QCoro::Task<std::vector<LeadImportRow>> building, Batch batch);

    // "Imported 120 leads into "tam july"; 3 rows were not imported."
    static QString summaryOf(const LeadImportResult& result, const QString& batchName);

private:
    QCoro::Task<LeadImportResult> run() override;

    QCoro::Task<std::vector<LeadImportRow>> m_building;
    Batch m_batch;
};

}  // namespace zelmo
