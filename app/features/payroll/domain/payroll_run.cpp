/*
 * Reads a payroll run with its period and answers, from the status text alone, what may still be
 * done with it.
 */
#include "features/payroll/domain/payroll_run.h"

#include "core/data/row_reader.h"
#include "features/payroll/domain/payroll_amount.h"

#include <cmath>

namespace zelmo {

bool PayrollRun::isLocked() const {
    return status == QLatin1String("locked") || status == QLatin1String("reversed");
}

bool PayrollRun::acceptsLineChanges() const {
    // Lists the statuses that allow changes, so "approved" or a status unknown here refuses them.
    return status == QLatin1String("draft") || status == QLatin1String("computed") || status == QLatin1String("under_review");
}

PayrollRun PayrollRun::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("payroll_runs"));
    const std::optional<RowReader> period = reader.object("pay_periods");
    // A row without a status counts as "draft" and so accepts line changes. The employee count is
    // cut to a whole number, 12.9 to 12, and is 0 when absent.
    PayrollRun run{reader.requiredText("id"),
                   reader.text("status").value_or(QStringLiteral("draft")),
                   period ? period->timestamp("period_start") : std::nullopt,
                   period ? period->timestamp("period_end") : std::nullopt,
                   static_cast<qint64>(std::trunc(reader.decimal("employee_count").value_or(0))),
                   PayrollAmount::column(reader, "total_net"),
                   reader.requiredText("pay_period_id")};
    return run;
}

}  // namespace zelmo
