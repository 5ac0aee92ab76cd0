#include "features/payroll/presentation/new_payroll_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_dropdown.h"

#include <QComboBox>
#include <QPointer>
#include <QVBoxLayout>

namespace zelmo {

NewPayrollDialog::NewPayrollDialog(const std::vector<PayPeriodOption>& periods, QWidget* parent)
    : ActionDialog(QStringLiteral("New payroll"), QStringLiteral("Cancel"), QStringLiteral("Create"), parent),
      m_period(new AppDropdown(QStringLiteral("Pay period"), this)) {
    for (const PayPeriodOption& period : periods) {
        m_period->addItem(periodText(period), period.id);
    }
    m_period->setFixedWidth(380);
    m_period->combo()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    body()->addWidget(m_period);
}

QCoro::Task<std::optional<QString>> NewPayrollDialog::choose(std::vector<PayPeriodOption> periods, QWidget* parent) {
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<NewPayrollDialog> dialog = new NewPayrollDialog(periods, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool created = co_await std::move(asking);
    std::optional<QString> chosen;
    if (dialog && created) {
        chosen = dialog->m_period->currentValue().toString();
    }
    co_return chosen;
}

QString NewPayrollDialog::periodText(const PayPeriodOption& period) {
    return Fmt::date(period.periodStart) + QStringLiteral(" - ") + Fmt::date(period.periodEnd) + QStringLiteral("   (pay ") +
           Fmt::date(period.payoutDate) + QStringLiteral(")");
}

}  // namespace zelmo
