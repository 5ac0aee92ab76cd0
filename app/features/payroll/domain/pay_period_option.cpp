/*
 * Turns one pay_periods row into a pay period; id and dates all go through the reader's required
 * calls, so none has a fallback.
 */
#include "features/payroll/domain/pay_period_option.h"

#include "core/data/row_reader.h"

namespace zelmo {

PayPeriodOption PayPeriodOption::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("pay_periods"));
    return {reader.requiredText("id"), reader.requiredTimestamp("period_start"), reader.requiredTimestamp("period_end"),
            reader.requiredTimestamp("payout_date")};
}

}  // namespace zelmo
