/*
 * Runs a sheet import as a session job that holds its building task and batch as members. Awaiting
 * the rows comes first, then the repository's import, whose callback feeds the job's progress,
 * then the refresh of the batches and the closing report. Errors thrown by a step leave run()
 * before the refresh.
 */
#include "features/leads/application/lead_sheet_import.h"

#include "features/leads/application/lead_batches_provider.h"
#include "features/leads/application/lead_repository_provider.h"

#include "state/provider_container.h"

#include <exception>
#include <memory>

namespace zelmo {

LeadSheetImport::LeadSheetImport(state::ProviderContainer& container, ActionReporter reporter,
                                 QCoro::Task<std::vector<LeadImportRow>> building, Batch batch)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Importing leads")), m_building(std::move(building)),
      m_batch(std::move(batch)) {}

QString LeadSheetImport::summaryOf(const LeadImportResult& result, const QString& batchName) {
    QString summary = QStringLiteral("Imported %1 lead(s) into \"%2\"").arg(result.imported).arg(batchName);
    // Duplicates and dnc rows have no entry in errors, so adding the counts takes no row twice: 4
    // errors and 2 duplicates give 6.
    const qsizetype skipped = qsizetype(result.errors.size()) + result.duplicates + result.dnc;
    if (skipped > 0) {
        summary += QStringLiteral("; %1 row(s) were not imported").arg(skipped);
    }
    return summary + QLatin1Char('.');
}

QCoro::Task<LeadImportResult> LeadSheetImport::run() {
    const std::shared_ptr<LeadRepository> repository = container().read(leadRepositoryProvider);
    // This and the moves out of m_batch below use up the members, so run() can do its work once;
    // m_batch.name is copied because the summary reads it later.
    std::vector<LeadImportRow> rows = co_await step(std::move(m_building));
    // The job lives until its steps have ended, the import's chunks with them.
    LeadImportResult result = co_await step(repository->import(
        std::move(m_batch.agentIds), m_batch.name, std::move(m_batch.categoryId), std::move(m_batch.columnMapping),
        std::move(m_batch.fileName), std::move(rows), [this](int done, int total) { setProgress(done, total); }));
    container().invalidate(leadBatchesProvider);
    if (result.batchUpdateFailure) {
        reporter().reportIfPageGone(std::make_exception_ptr(*result.batchUpdateFailure), what());
    } else {
        reporter().succeededIfPageGone(summaryOf(result, m_batch.name));
    }
    co_return result;
}

}  // namespace zelmo
