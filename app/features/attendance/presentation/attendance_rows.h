#pragma once

#include "features/attendance/domain/attendance_record.h"
#include "features/attendance/domain/attendance_rules.h"

#include "shared/widgets/data_column.h"
#include "shared/widgets/data_row.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <vector>

namespace zelmo {

// The cells of the two attendance tables. A row's key is the session's id. Times are on the company's
// attendance clock, as the session's business day is; hours read as time worked (h:mm) everywhere on
// screen, with the decimal hours payroll counts on the cell's tooltip.
class AttendanceRows {
public:
    AttendanceRows() = delete;

    // The monitor's columns, in this order.
    enum MonitorColumn { agent, type, date, timeIn, timeOut, hours, presence, status, actions };
    static inline const QString kCorrect = QStringLiteral("correct");

    static QList<DataColumn> monitorColumns();
    // An open session's "Hours" cell is left blank: the table paints its running time (see
    // AttendanceTableDelegate), so the time moves on without the row being made again.
    static QList<DataRow> monitorRows(const std::vector<AttendanceRecord>& records, const QSet<QString>& timedIn,
                                      const AttendanceRules& rules);

    static QList<DataColumn> historyColumns();
    // Running times are those at `now`; the personal list has no timer.
    static QList<DataRow> historyRows(const std::vector<AttendanceRecord>& records, const QDateTime& now,
                                      const AttendanceRules& rules);

    // The running time of an open session: whole seconds since its time in, as h:mm:ss or mm:ss.
    static QString runningTime(const QDateTime& timeIn, const QDateTime& now);
    // Device, address and correction reason, one line each when present.
    static QString statusToolTip(const AttendanceRecord& record);
};

}  // namespace zelmo
