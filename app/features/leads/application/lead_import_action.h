#pragma once

#include "core/notifications/action_reporter.h"
#include "features/leads/data/lead_repository.h"
#include "features/leads/domain/lead_import_result.h"
#include "features/leads/domain/lead_import_row.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

namespace state {
class ProviderContainer;
}

// A sheet of leads imported as one action of the session: its rows are built, then imported, then the
// batches read again (the lead lists follow the database's revision). Once the rows are being built the
// import goes through whatever happens to the dialog that asked for it; when that has gone, its result
// or its failure goes to `reporter` (the window, while the same session is shown, and the log).
class LeadImportAction {
public:
    LeadImportAction() = delete;

    struct Batch {
        std::vector<QString> agentIds;
        QString name;
        std::optional<QString> categoryId = std::nullopt;
        LeadRepository::ColumnMapping columnMapping = {};
        QString fileName;
    };

    static QCoro::Task<LeadImportResult> run(state::ProviderContainer& container, ActionReporter reporter,
                                             QCoro::Task<std::vector<LeadImportRow>> building, Batch batch,
                                             LeadRepository::ImportProgress onProgress);

    // "Imported 120 leads into "tam july"; 3 rows were not imported."
    static QString summaryOf(const LeadImportResult& result, const QString& batchName);
};

}  // namespace zelmo
