#pragma once

#include "features/payroll/domain/pay_period_option.h"
#include "shared/widgets/action_dialog.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

class AppDropdown;

// Picks the pay period of a new payroll run, the first one preselected; "Cancel" and "Create".
class NewPayrollDialog : public ActionDialog {
    Q_OBJECT
public:
    NewPayrollDialog(const std::vector<PayPeriodOption>& periods, QWidget* parent = nullptr);

    // Shows the dialog over `parent` and disposes of it: the chosen period's id after "Create".
    static QCoro::Task<std::optional<QString>> choose(std::vector<PayPeriodOption> periods, QWidget* parent);
    // A period as the list shows it: its dates and its payout date.
    static QString periodText(const PayPeriodOption& period);

    AppDropdown* period() const { return m_period; }

private:
    AppDropdown* m_period;
};

}  // namespace zelmo
