/*
 * Takes an import from unbuilt rows to a refreshed batch list as one session operation. The
 * operation is started first, then the building task is awaited as its first step, and the rows it
 * yields go to the repository as the second. A throw from either step is reported and passed on to
 * the caller, and the batches are read again after a completed import.
 */
#include "features/leads/application/lead_import_action.h"

#include "features/auth/application/session_operations.h"
#include "features/leads/application/lead_batches_provider.h"
#include "features/leads/application/lead_repository_provider.h"

#include "state/provider_container.h"

#include <exception>
#include <memory>

namespace zelmo {
namespace {

const QString kImporting = QStringLiteral("Importing leads");

}  // namespace

QString LeadImportAction::summaryOf(const LeadImportResult& result, const QString& batchName) {
    // The name is filled in last, so a "%1" inside it stays as typed.
    QString summary = QStringLiteral("Imported %1 lead(s) into \"%2\"").arg(result.imported).arg(batchName);
    // The three counts do not overlap: 2 errors, 3 duplicates and 1 dnc give "6 row(s) were not
    // imported".
    const qsizetype skipped = qsizetype(result.errors.size()) + result.duplicates + result.dnc;
    if (skipped > 0) {
        summary += QStringLiteral("; %1 row(s) were not imported").arg(skipped);
    }
    return summary + QLatin1Char('.');
}

QCoro::Task<LeadImportResult> LeadImportAction::run(state::ProviderContainer& container, ActionReporter reporter,
                                                    QCoro::Task<std::vector<LeadImportRow>> building, Batch batch,
                                                    LeadRepository::ImportProgress onProgress) {
    const std::shared_ptr<SessionOperation> operation = container.read(sessionOperationsProvider)->start(kImporting);
    const std::shared_ptr<LeadRepository> repository = container.read(leadRepositoryProvider);
    std::optional<LeadImportResult> result;
    try {
        std::vector<LeadImportRow> rows = co_await operation->step(std::move(building));
        // batch.name is copied while its neighbours are moved, because the summary below still
        // needs it.
        QCoro::Task<LeadImportResult> importing =
            repository->import(std::move(batch.agentIds), batch.name, std::move(batch.categoryId), std::move(batch.columnMapping),
                               std::move(batch.fileName), std::move(rows), std::move(onProgress));
        result = co_await operation->step(std::move(importing));
    } catch (...) {
        reporter.reportIfPageGone(std::current_exception(), kImporting);
        throw;
    }
    container.invalidate(leadBatchesProvider);
    // The import itself completed here and only storing its counts failed, so the result is still
    // returned.
    if (result->batchUpdateFailure) {
        reporter.reportIfPageGone(std::make_exception_ptr(*result->batchUpdateFailure), kImporting);
    } else {
        reporter.succeededIfPageGone(summaryOf(*result, batch.name));
    }
    co_return std::move(*result);
}

}  // namespace zelmo
