/*
 * Adds up the amounts of one payroll line and writes them out as a backend row. The sums are
 * worked out from the fields on each call and not stored, so they cannot lag behind a changed
 * amount.
 */
#include "features/payroll/domain/payroll_item_amounts.h"

#include "features/payroll/domain/payroll_amount.h"

namespace zelmo {
namespace {

Json number(const Money& amount) {
    return PayrollAmount::toJson(amount);
}

}  // namespace

PayrollItemAmounts PayrollItemAmounts::zero() {
    // Each field gets a zero that carries the payroll currency.
    const Money none = PayrollAmount::zero();
    return {none, none, none, none, none, none, none, none, none, none};
}

Money PayrollItemAmounts::grossPay() const {
    return basicPay + nightDifferential + overtimePay + holidayPay + bonus;
}

Money PayrollItemAmounts::totalDeductions() const {
    return sssEe + philhealthEe + pagibigEe + withholdingTax + loanDeductions;
}

Money PayrollItemAmounts::netPay() const {
    // Earnings of 20,000 and deductions of 21,500 give -1,500; nothing here cuts the result off at
    // zero.
    return grossPay() - totalDeductions();
}

// The three sums are taken from the same fields as the single columns, so the parts and totals in
// one row agree.
Json PayrollItemAmounts::toRow() const {
    return Json{{"basic_pay", number(basicPay)},
                {"night_differential", number(nightDifferential)},
                {"overtime_pay", number(overtimePay)},
                {"holiday_pay", number(holidayPay)},
                {"bonus", number(bonus)},
                {"gross_pay", number(grossPay())},
                {"sss_ee", number(sssEe)},
                {"philhealth_ee", number(philhealthEe)},
                {"pagibig_ee", number(pagibigEe)},
                {"withholding_tax", number(withholdingTax)},
                {"loan_deductions", number(loanDeductions)},
                {"total_deductions", number(totalDeductions())},
                {"net_pay", number(netPay())}};
}

}  // namespace zelmo
