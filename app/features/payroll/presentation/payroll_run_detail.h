#pragma once

#include "features/payroll/domain/payroll_item.h"
#include "features/payroll/domain/payroll_run.h"
#include "features/payroll/presentation/payroll_run_status.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;

namespace zelmo {

class PayrollTapRow;

// The shown run's card: its status, "Add employee" and the status move in the header, and one row
// per employee's item. Only a run not yet approved takes line changes: an approved run offers
// "Reopen" (back to draft) for a correction, and paid, locked and reversed runs are read-only.
class PayrollRunDetail : public QWidget {
    Q_OBJECT
public:
    PayrollRunDetail(state::ProviderContainer& container, PayrollRun run, QWidget* parent = nullptr);

    // Asks for confirmation, then moves the run to the next status. Approving names first anyone who
    // also has a line in another run of the period.
    QCoro::Task<> moveStatus();
    // Asks, warning that the employees have seen their payslips, then takes an approved run back to draft.
    QCoro::Task<> reopen();
    QCoro::Task<> openItem(std::optional<PayrollItem> item);

    QPushButton* addButton() const { return m_add; }
    QPushButton* moveButton() const { return m_move; }
    QPushButton* reopenButton() const { return m_reopen; }
    const QList<PayrollTapRow*>& itemRows() const { return m_rows; }

private:
    void showItems(const state::AsyncValue<std::vector<PayrollItem>>& items);
    QWidget* itemList(const std::vector<PayrollItem>& items);
    QCoro::Task<> changeStatus(PayrollRunStatus::Move move, QString warning);

    state::ProviderContainer& m_container;
    PayrollRun m_run;
    QPushButton* m_add = nullptr;
    QPushButton* m_move = nullptr;
    QPushButton* m_reopen = nullptr;
    QWidget* m_bodySlot;
    QWidget* m_body = nullptr;
    QList<PayrollTapRow*> m_rows;
    state::ProviderSubscription m_items;
};

}  // namespace zelmo
