#pragma once

#include "core/utils/money/money.h"
#include "features/auth/domain/app_role.h"

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// One employee's pay in one run (also one payslip), with the employee's name and role and the run's
// status and period. The three sums are read as stored, never recomputed.
struct PayrollItem {
    QString id;
    QString userId;
    QString fullName;
    std::optional<AppRole> role;
    std::optional<QDateTime> periodStart;
    std::optional<QDateTime> periodEnd;
    std::optional<QDateTime> payoutDate;
    QString status;
    Money basicPay;
    Money nightDifferential;
    Money overtimePay;
    Money holidayPay;
    Money bonus;
    Money grossPay;
    Money sssEe;
    Money philhealthEe;
    Money pagibigEe;
    Money withholdingTax;
    Money loanDeductions;
    Money totalDeductions;
    Money netPay;

    static PayrollItem fromMap(const Json& row);
    // Lets a provider tell a reload that changed nothing from one that did.
    bool operator==(const PayrollItem&) const = default;
};

}  // namespace zelmo
