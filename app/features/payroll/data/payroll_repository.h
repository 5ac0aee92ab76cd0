#pragma once

#include "features/payroll/domain/pay_period_option.h"
#include "features/payroll/domain/payable_user.h"
#include "features/payroll/domain/payroll_item.h"
#include "features/payroll/domain/payroll_item_amounts.h"
#include "features/payroll/domain/payroll_run.h"

#include "base/clock.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelmo {

// Payroll's data access over REST: pay periods, runs, items, the signed-in user's payslips and the
// people who can be paid. Row security decides who reads and writes what; the backend also keeps
// every run's count and totals and refuses moves a run may not make, and the recount after each item
// write here only brings the run row up to date sooner. Every failure leaves as an AppFailure.
class PayrollRepository {
public:
    static constexpr const char* kItemColumns =
        "id, run_id, user_id, basic_pay, night_differential, overtime_pay, holiday_pay, bonus, gross_pay, sss_ee, "
        "philhealth_ee, pagibig_ee, withholding_tax, loan_deductions, total_deductions, net_pay, "
        "profiles!payroll_items_user_id_fkey(full_name, role), payroll_runs(status, pay_periods(period_start, period_end, payout_date))";

    PayrollRepository(supabase::SupabaseClient& client, const Clock& clock) : m_client(client), m_clock(clock) {}

    // Every pay period, latest start first (read page by page past the server's row cap).
    QCoro::Task<std::vector<PayPeriodOption>> payPeriods() const;
    // Every run, newest first.
    QCoro::Task<std::vector<PayrollRun>> runs() const;
    // A run's items by name (character codes: upper case first).
    QCoro::Task<std::vector<PayrollItem>> items(QString runId) const;
    // The signed-in user's items of released runs, latest period end first; [] without a session.
    QCoro::Task<std::vector<PayrollItem>> myItems() const;
    // A new draft run of the period; its id.
    QCoro::Task<QString> createRun(QString payPeriodId) const;
    QCoro::Task<> setStatus(QString runId, QString status) const;
    // Adds the employee's item to the run (refused when they already have one) or, given its id,
    // changes it; then recounts the run.
    QCoro::Task<> saveItem(std::optional<QString> itemId, QString runId, QString userId, PayrollItemAmounts amounts) const;
    QCoro::Task<> deleteItem(QString itemId, QString runId) const;
    // The names (A to Z) of the run's employees who also have a line in another run of the same pay
    // period that was not reversed: approving would pay them twice for it.
    QCoro::Task<QStringList> employeesInOtherRuns(QString runId, QString payPeriodId) const;
    // Active profiles, names from Z to A.
    QCoro::Task<std::vector<PayableUser>> payableUsers() const;

private:
    QCoro::Task<> _refreshRunTotals(QString runId) const;
    QCoro::Task<std::vector<PayrollItem>> readItems(QString column, QString value) const;

    supabase::SupabaseClient& m_client;
    const Clock& m_clock;
};

}  // namespace zelmo
