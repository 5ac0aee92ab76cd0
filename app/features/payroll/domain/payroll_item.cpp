/*
 * Flattens a payroll_items row and the rows nested in it into one item: the employee comes from
 * "profiles", the status from "payroll_runs", and the dates from "pay_periods" inside that run. A
 * nested row that is absent leaves its fields empty, except that the status falls back to "draft".
 */
#include "features/payroll/domain/payroll_item.h"

#include "core/data/row_reader.h"
#include "features/payroll/domain/payroll_amount.h"

namespace zelmo {

PayrollItem PayrollItem::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("payroll_items"));
    // The value is not kept; the call is there so that a line without a run id fails the read.
    reader.requiredText("run_id");
    const std::optional<RowReader> profile = reader.object("profiles");
    const std::optional<RowReader> run = reader.object("payroll_runs");
    const std::optional<RowReader> period = run ? run->object("pay_periods") : std::nullopt;
    const auto amount = [&](const char* key) { return PayrollAmount::column(reader, key); };
    // Stays empty without a profile or a role, so that fromWire() below is not asked to read a
    // missing role.
    const std::optional<QString> role = profile ? profile->text("role") : std::nullopt;
    // Values are matched to fields by position, so this order must follow the struct. Most
    // neighbours are Money, and swapping two of them would still compile.
    return PayrollItem{reader.requiredText("id"),
                       reader.requiredText("user_id"),
                       profile ? profile->text("full_name").value_or(QString()) : QString(),
                       role ? std::optional<AppRole>(AppRole::fromWire(role)) : std::nullopt,
                       period ? period->timestamp("period_start") : std::nullopt,
                       period ? period->timestamp("period_end") : std::nullopt,
                       period ? period->timestamp("payout_date") : std::nullopt,
                       run ? run->text("status").value_or(QStringLiteral("draft")) : QStringLiteral("draft"),
                       amount("basic_pay"),
                       amount("night_differential"),
                       amount("overtime_pay"),
                       amount("holiday_pay"),
                       amount("bonus"),
                       amount("gross_pay"),
                       amount("sss_ee"),
                       amount("philhealth_ee"),
                       amount("pagibig_ee"),
                       amount("withholding_tax"),
                       amount("loan_deductions"),
                       amount("total_deductions"),
                       amount("net_pay")};
}

}  // namespace zelmo
