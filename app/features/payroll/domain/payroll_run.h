#pragma once

#include "core/utils/money/money.h"

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// A payroll run with its pay period's dates (none when the period is not readable).
struct PayrollRun {
    QString id;
    QString status;
    std::optional<QDateTime> periodStart;
    std::optional<QDateTime> periodEnd;
    qint64 employeeCount = 0;
    Money totalNet;
    // Which pay period the run is for, so that a second run of a period can be told apart.
    QString payPeriodId;

    // Locked and reversed runs are read-only everywhere.
    bool isLocked() const;
    // Whether lines may be added, changed or removed: only before the run is approved. An approved
    // run's payslips are out, and it is reopened to be corrected.
    bool acceptsLineChanges() const;

    static PayrollRun fromMap(const Json& row);
    // Lets a provider tell a reload that changed nothing from one that did.
    bool operator==(const PayrollRun&) const = default;
};

}  // namespace zelmo
