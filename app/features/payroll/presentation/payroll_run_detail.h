#pragma once

#include "features/payroll/domain/payroll_item.h"
#include "features/payroll/domain/payroll_run.h"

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
// per employee's item. A locked or reversed run shows its items read-only.
class PayrollRunDetail : public QWidget {
    Q_OBJECT
public:
    PayrollRunDetail(state::ProviderContainer& container, PayrollRun run, QWidget* parent = nullptr);

    // Asks for confirmation, then moves the run to the next status.
    QCoro::Task<> moveStatus();
    QCoro::Task<> openItem(std::optional<PayrollItem> item);

    QPushButton* addButton() const { return m_add; }
    QPushButton* moveButton() const { return m_move; }
    const QList<PayrollTapRow*>& itemRows() const { return m_rows; }

private:
    void showItems(const state::AsyncValue<std::vector<PayrollItem>>& items);
    QWidget* itemList(const std::vector<PayrollItem>& items);

    state::ProviderContainer& m_container;
    PayrollRun m_run;
    QPushButton* m_add = nullptr;
    QPushButton* m_move = nullptr;
    QWidget* m_bodySlot;
    QWidget* m_body = nullptr;
    QList<PayrollTapRow*> m_rows;
    state::ProviderSubscription m_items;
};

}  // namespace zelmo
