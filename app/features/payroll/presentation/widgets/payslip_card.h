#pragma once

#include "features/payroll/domain/payroll_item.h"

#include "shared/widgets/section_card.h"

#include <QString>

namespace zelmo {

// One payslip: the period as title, the payout date and the run's status pill, then the employee, the
// earnings, the deductions and the net pay, each as stored (never recomputed).
class PayslipCard : public SectionCard {
    Q_OBJECT
public:
    // `fallbackRole` names the role when the item carries none (the signed-in user's).
    PayslipCard(const PayrollItem& item, const QString& fallbackRole, QWidget* parent = nullptr);
};

}  // namespace zelmo
