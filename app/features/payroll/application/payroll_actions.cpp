/*
 * Runs each payroll write in the same four moves: start a named session operation, read the
 * repository, await the write through the operation's step(), then invalidate the providers that
 * show the result. If the write throws, the invalidation is skipped and the exception reaches
 * whoever awaits the action. The container is held by reference across the wait, so it has to
 * outlive the action.
 */
#include "features/payroll/application/payroll_actions.h"

#include "features/auth/application/session_operations.h"
#include "features/payroll/application/payroll_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {
namespace {

// Marks the runs and payslips as outdated, and the lines of one run when its id is given; the
// lines of other runs are left alone.
void rereadPayroll(state::ProviderContainer& container, const std::optional<QString>& runId) {
    container.invalidate(payrollRunsProvider);
    if (runId) {
        container.invalidate(payrollItemsProvider(*runId));
    }
    container.invalidate(myPayslipsProvider);
}

// Starts the operation under a readable name. The callers keep the returned pointer in a local, so
// the operation is held until the coroutine has finished.
std::shared_ptr<SessionOperation> startPayrollAction(state::ProviderContainer& container, const char* what) {
    return container.read(sessionOperationsProvider)->start(QString::fromUtf8(what));
}

}  // namespace

QCoro::Task<> PayrollActions::moveRun(state::ProviderContainer& container, QString runId, QString status) {
    const auto operation = startPayrollAction(container, "Moving the payroll run");
    const std::shared_ptr<PayrollRepository> repository = container.read(payrollRepositoryProvider);
    // `status` is moved because it is not needed again, while `runId` must stay intact for the
    // reread after the wait.
    QCoro::Task<> moving = repository->setStatus(runId, std::move(status));
    co_await operation->step(std::move(moving));
    rereadPayroll(container, runId);
}

QCoro::Task<QString> PayrollActions::createRun(state::ProviderContainer& container, QString payPeriodId) {
    const auto operation = startPayrollAction(container, "Creating the payroll run");
    const std::shared_ptr<PayrollRepository> repository = container.read(payrollRepositoryProvider);
    QCoro::Task<QString> creating = repository->createRun(std::move(payPeriodId));
    QString runId = co_await operation->step(std::move(creating));
    // No id is passed, so the runs and payslips are read again but not the new run's lines.
    rereadPayroll(container, std::nullopt);
    co_return runId;
}

QCoro::Task<> PayrollActions::saveItem(state::ProviderContainer& container, std::optional<QString> itemId, QString runId,
                                       QString userId, PayrollItemAmounts amounts) {
    const auto operation = startPayrollAction(container, "Saving the payroll line");
    const std::shared_ptr<PayrollRepository> repository = container.read(payrollRepositoryProvider);
    // All arguments but `runId` are moved away here; an empty `itemId` goes through unchanged, and
    // the repository receives it as the sign of a new line.
    QCoro::Task<> saving = repository->saveItem(std::move(itemId), runId, std::move(userId), std::move(amounts));
    co_await operation->step(std::move(saving));
    rereadPayroll(container, runId);
}

QCoro::Task<> PayrollActions::deleteItem(state::ProviderContainer& container, QString itemId, QString runId) {
    const auto operation = startPayrollAction(container, "Removing the payroll line");
    const std::shared_ptr<PayrollRepository> repository = container.read(payrollRepositoryProvider);
    // The run's id is needed only for the reread as far as this function goes, yet the repository
    // takes it along with the item's id, so it is passed without a move.
    QCoro::Task<> removing = repository->deleteItem(std::move(itemId), runId);
    co_await operation->step(std::move(removing));
    rereadPayroll(container, runId);
}

}  // namespace zelmo
