#pragma once

#include "features/payroll/data/payroll_repository.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

namespace state {
class ProviderContainer;
}

// A payroll manager's writes, each one action of the session that runs to its end whatever happens to
// the page or dialog that asked, then reads again what shows the change: the runs with their totals,
// the run's lines, and the payslips (a run that moves may show on them or leave them).
class PayrollActions {
public:
    PayrollActions() = delete;

    // Moves the run to `status` ("locked", "paid", …).
    static QCoro::Task<> moveRun(state::ProviderContainer& container, QString runId, QString status);
    // Opens a run for the pay period; gives its id.
    static QCoro::Task<QString> createRun(state::ProviderContainer& container, QString payPeriodId);
    // Adds the line (no `itemId`) or changes it.
    static QCoro::Task<> saveItem(state::ProviderContainer& container, std::optional<QString> itemId, QString runId,
                                  QString userId, PayrollItemAmounts amounts);
    static QCoro::Task<> deleteItem(state::ProviderContainer& container, QString itemId, QString runId);
};

}  // namespace zelmo
