/*
 * Runs the payroll writes as session jobs: moving or creating a run, and saving or deleting one of
 * its lines. Every run() takes the same path: it gets the repository from the container, awaits
 * the write through step(), then calls rereadPayroll so that the lists showing the change are
 * fetched anew. The invalidation has to come after the awaited write, or a list could be read
 * again with the old rows.
 */
#include "features/payroll/application/payroll_jobs.h"

#include "features/payroll/application/payroll_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {
namespace {

// Without a run id the line lists are left alone, which suits a run just created. With one, only
// that run's lines are dropped and those of other runs stay as read.
void rereadPayroll(state::ProviderContainer& container, const std::optional<QString>& runId) {
    container.invalidate(payrollRunsProvider);
    if (runId) {
        container.invalidate(payrollItemsProvider(*runId));
    }
    container.invalidate(myPayslipsProvider);
}

}  // namespace

PayrollRunMove::PayrollRunMove(state::ProviderContainer& container, ActionReporter reporter, QString runId, QString status)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Moving the payroll run")), m_runId(std::move(runId)),
      m_status(std::move(status)) {}

QCoro::Task<> PayrollRunMove::run() {
    // The local shared_ptr keeps the repository alive across the await, even if its provider
    // builds another one meanwhile.
    const std::shared_ptr<PayrollRepository> repository = container().read(payrollRepositoryProvider);
    co_await step(repository->setStatus(m_runId, m_status));
    rereadPayroll(container(), m_runId);
}

PayrollRunCreate::PayrollRunCreate(state::ProviderContainer& container, ActionReporter reporter, QString payPeriodId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Creating the payroll run")), m_payPeriodId(std::move(payPeriodId)) {}

QCoro::Task<QString> PayrollRunCreate::run() {
    const std::shared_ptr<PayrollRepository> repository = container().read(payrollRepositoryProvider);
    const QString runId = co_await step(repository->createRun(m_payPeriodId));
    rereadPayroll(container(), std::nullopt);
    co_return runId;
}

PayrollItemSave::PayrollItemSave(state::ProviderContainer& container, ActionReporter reporter, std::optional<QString> itemId,
                                 QString runId, QString userId, PayrollItemAmounts amounts)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the payroll line")), m_itemId(std::move(itemId)),
      m_runId(std::move(runId)), m_userId(std::move(userId)), m_amounts(std::move(amounts)) {}

QCoro::Task<> PayrollItemSave::run() {
    const std::shared_ptr<PayrollRepository> repository = container().read(payrollRepositoryProvider);
    co_await step(repository->saveItem(m_itemId, m_runId, m_userId, m_amounts));
    rereadPayroll(container(), m_runId);
}

PayrollItemDelete::PayrollItemDelete(state::ProviderContainer& container, ActionReporter reporter, QString itemId, QString runId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Removing the payroll line")), m_itemId(std::move(itemId)),
      m_runId(std::move(runId)) {}

QCoro::Task<> PayrollItemDelete::run() {
    const std::shared_ptr<PayrollRepository> repository = container().read(payrollRepositoryProvider);
    // The line is found by its item id; the run id serves the recount of that run's totals and the
    // reread below.
    co_await step(repository->deleteItem(m_itemId, m_runId));
    rereadPayroll(container(), m_runId);
}

}  // namespace zelmo
