#pragma once

#include "features/auth/application/session_job.h"
#include "features/payroll/domain/payroll_item_amounts.h"

#include <QString>

#include <optional>

namespace zelmo {

// A payroll manager's writes. Each then reads again what shows the change: the runs with their totals,
// the run's lines, and the payslips (a run that moves may show on them or leave them).

// Moves a run to another status ("locked", "paid", …).
class PayrollRunMove final : public SessionJobOf<void> {
public:
    PayrollRunMove(state::ProviderContainer& container, ActionReporter reporter, QString runId, QString status);

private:
    QCoro::Task<> run() override;

    QString m_runId;
    QString m_status;
};

// Opens a run for a pay period; gives its id.
class PayrollRunCreate final : public SessionJobOf<QString> {
public:
    PayrollRunCreate(state::ProviderContainer& container, ActionReporter reporter, QString payPeriodId);

private:
    QCoro::Task<QString> run() override;

    QString m_payPeriodId;
};

// Adds a line to a run (no item id) or changes one.
class PayrollItemSave final : public SessionJobOf<void> {
public:
    PayrollItemSave(state::ProviderContainer& container, ActionReporter reporter, std::optional<QString> itemId, QString runId,
                    QString userId, PayrollItemAmounts amounts);

private:
    QCoro::Task<> run() override;

    std::optional<QString> m_itemId;
    QString m_runId;
    QString m_userId;
    PayrollItemAmounts m_amounts;
};

class PayrollItemDelete final : public SessionJobOf<void> {
public:
    PayrollItemDelete(state::ProviderContainer& container, ActionReporter reporter, QString itemId, QString runId);

private:
    QCoro::Task<> run() override;

    QString m_itemId;
    QString m_runId;
};

}  // namespace zelmo
