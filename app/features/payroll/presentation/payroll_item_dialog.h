#pragma once

#include "features/payroll/domain/payroll_item.h"
#include "features/payroll/domain/payroll_item_amounts.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QPushButton;

namespace zelmo {

class AppDropdown;
class BusyButton;
class InfoNote;
class TextField;

// One employee's figures in one payroll run: picking the employee (new items only, among those not yet
// in the run), the five earnings and five deductions with live totals, saving, and removing an
// existing item. Amounts are plain decimal text (commas allowed as grouping); anything else is refused
// before it is sent.
class PayrollItemDialog : public QDialog {
    Q_OBJECT
public:
    PayrollItemDialog(state::ProviderContainer& container, QString runId, std::optional<PayrollItem> item, QWidget* parent = nullptr);

    // Opens the dialog over `parent` and completes when it closes: true after a save or removal,
    // false after "Cancel", none when dismissed otherwise.
    static QCoro::Task<std::optional<bool>> show(QWidget* parent, state::ProviderContainer& container, QString runId,
                                                 std::optional<PayrollItem> item);

    QCoro::Task<> save();
    QCoro::Task<> remove();

    // An amount as the totals count it: trimmed, commas dropped; blank or unreadable is 0.
    static Money valueOf(const QString& text);
    // The message for a text that is not an acceptable amount.
    static std::optional<QString> checkAmount(const QString& text);

    static constexpr int kAmounts = 10;
    TextField* amountField(int index) const { return m_amounts[index]; }
    AppDropdown* employee() const { return m_employee; }
    QLabel* employeeError() const { return m_employeeError; }
    QLabel* grossLabel() const { return m_gross; }
    QLabel* deductionsLabel() const { return m_deductions; }
    QLabel* netLabel() const { return m_net; }
    InfoNote* negativeNote() const { return m_negativeNote; }
    BusyButton* saveButton() const { return m_save; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool cancelled() const { return m_cancelled; }

private:
    QWidget* buildForm();
    void fillEmployees();
    PayrollItemAmounts amounts() const;
    void updateTotals();
    void setBusy(bool busy);

    state::ProviderContainer& m_container;
    QString m_runId;
    std::optional<PayrollItem> m_item;
    std::optional<QString> m_userId;
    std::array<TextField*, kAmounts> m_amounts{};
    AppDropdown* m_employee = nullptr;
    QLabel* m_employeeError = nullptr;
    QLabel* m_gross = nullptr;
    QLabel* m_deductions = nullptr;
    QLabel* m_net = nullptr;
    InfoNote* m_negativeNote = nullptr;
    BusyButton* m_save;
    QPushButton* m_remove;
    QPushButton* m_cancel;
    bool m_busy = false;
    bool m_cancelled = false;
    state::ProviderSubscription m_payable;
    state::ProviderSubscription m_runItems;
};

}  // namespace zelmo
