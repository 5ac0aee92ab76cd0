#pragma once

#include "core/utils/money/money.h"

#include "base/json.h"

namespace zelmo {

// The ten amounts of one payroll item as entered, and the sums taken from them.
struct PayrollItemAmounts {
    Money basicPay;
    Money nightDifferential;
    Money overtimePay;
    Money holidayPay;
    Money bonus;
    Money sssEe;
    Money philhealthEe;
    Money pagibigEe;
    Money withholdingTax;
    Money loanDeductions;

    static PayrollItemAmounts zero();

    Money grossPay() const;
    Money totalDeductions() const;
    // May be negative: deductions above the earnings are saved as they are (the dialog warns).
    Money netPay() const;
    // The row's amount columns and sums, in the backend's column order, as exact JSON numbers.
    Json toRow() const;
};

}  // namespace zelmo
