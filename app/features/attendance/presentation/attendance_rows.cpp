/*
 * Turns attendance records into the columns and rows of the monitor and of the personal history.
 * Cells are matched to columns by position alone, so each column list and its row builder must
 * change together. Cells whose text would sort wrongly carry a separate sort value. The monitor
 * leaves running times to its delegate, while the history writes them into the cell at the `now`
 * it is given.
 */
#include "features/attendance/presentation/attendance_rows.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <chrono>

namespace zelmo {
namespace {

DataCell statusCell(const AttendanceRecord& record) {
    const AttendanceStatus& status = record.status;
    return DataCell(status.label()).withColor(status.color()).withIcon(MaterialIcons::icon(status.icon(), status.color()));
}

// Sorts by the instant and not by the text: 23:50 comes before 00:10 of the next day. A missing
// time gets an invalid QVariant as its sort value.
DataCell timeCell(const std::optional<QDateTime>& time, const AttendanceRules& rules) {
    return DataCell(Fmt::time(time, rules.zone)).sortBy(time ? QVariant(time->toMSecsSinceEpoch()) : QVariant());
}

DataCell dateCell(const AttendanceRecord& record) { return DataCell(Fmt::date(record.date)).sortBy(record.date.date()); }

// A closed session's time worked; the decimal hours payroll counts are on its tooltip.
DataCell closedHoursCell(const AttendanceRecord& record) {
    DataCell cell(record.storedHoursText());
    // Without a stored total there are no payroll hours to quote, so the cell goes without a
    // tooltip.
    return record.totalHours ? cell.withToolTip(QStringLiteral("Payroll hours: ") + record.payrollHoursText()) : cell;
}

}  // namespace

// A time in later than `now`, as when two clocks disagree, counts as zero and not as a negative
// time. From 09:00:00 to 10:01:05 it formats 3665 seconds.
QString AttendanceRows::runningTime(const QDateTime& timeIn, const QDateTime& now) {
    const auto whole = std::chrono::seconds(std::max<qint64>(0, timeIn.secsTo(now)));
    return Fmt::workedTime(whole);
}

// Missing parts leave no blank line, and a record with none of them gives an empty string.
QString AttendanceRows::statusToolTip(const AttendanceRecord& record) {
    QStringList lines;
    if (record.deviceInfo) {
        lines << *record.deviceInfo;
    }
    if (record.ipAddress) {
        lines << QStringLiteral("IP ") + *record.ipAddress;
    }
    if (record.correctionReason) {
        lines << QStringLiteral("Corrected: ") + *record.correctionReason;
    }
    return lines.join(QLatin1Char('\n'));
}

// The order must match the MonitorColumn enum and the cells in monitorRows. The delegate picks out
// Agent and Hours by their enum values, so a column moved here alone would be painted as the wrong
// one.
QList<DataColumn> AttendanceRows::monitorColumns() {
    return {
        DataColumn(QStringLiteral("Agent"), CellKind::twoLine).share(3),
        DataColumn(QStringLiteral("Type"), CellKind::pill).fixedWidth(120).compactPills(),
        DataColumn(QStringLiteral("Date")).fixedWidth(120),
        DataColumn(QStringLiteral("Time In")).fixedWidth(92),
        DataColumn(QStringLiteral("Time Out")).fixedWidth(92),
        DataColumn(QStringLiteral("Hours")).fixedWidth(88).align(Qt::AlignRight),
        DataColumn(QStringLiteral("Presence"), CellKind::pill).fixedWidth(120).compactPills(),
        DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(150).compactPills(),
        DataColumn(QString(), CellKind::actions).fixedWidth(60),
    };
}

QList<DataRow> AttendanceRows::monitorRows(const std::vector<AttendanceRecord>& records, const QSet<QString>& timedIn,
                                           const AttendanceRules& rules) {
    // Made once and shared by the rows, as the action looks the same on each of them.
    const QIcon correct = MaterialIcons::icon(u"edit_calendar", AppColors::brand());
    QList<DataRow> rows;
    rows.reserve(static_cast<qsizetype>(records.size()));
    for (const AttendanceRecord& record : records) {
        // Matched on the user and not on the session, so the older, closed sessions of someone
        // timed in now get the green dot too.
        const bool in = timedIn.contains(record.userId);
        // The colour does more than tint: the delegate paints the dot in it and adds the glow when
        // it equals the success colour.
        DataCell who = DataCell(record.fullName.value_or(QStringLiteral("Unknown")))
                           .withSecondary(record.role ? record.role->label() : QString())
                           .withColor(in ? AppColors::success() : AppColors::inactive())
                           .withToolTip(in ? QStringLiteral("Currently timed in") : QStringLiteral("Timed out"));
        DataCell type = record.agentType ? DataCell(record.agentType->label()).withColor(record.agentType->color()) : DataCell(QStringLiteral("--"));
        DataCell presence = record.presence ? DataCell(record.presence->label()).withColor(record.presence->color())
                                              : DataCell(QStringLiteral("--"));
        DataCell hoursCell = record.timeOut ? closedHoursCell(record) : DataCell();
        // Hours sort by the decimal total, since as text "10:05" would come before "9:30". The
        // first field is the key that the delegate's open sessions and the correct action look up.
        rows.append(DataRow{record.id,
                            {who, type, dateCell(record), timeCell(record.timeIn, rules), timeCell(record.timeOut, rules),
                             hoursCell.sortBy(record.totalHours ? QVariant(*record.totalHours) : QVariant()), presence,
                             statusCell(record).withToolTip(statusToolTip(record)),
                             DataCell().withActions({CellAction{kCorrect, correct, QStringLiteral("Correct times")}})}});
    }
    return rows;
}

// Same order as the cells in historyRows.
QList<DataColumn> AttendanceRows::historyColumns() {
    return {
        DataColumn(QStringLiteral("Date")).share(2),
        DataColumn(QStringLiteral("Time In")).share(1),
        DataColumn(QStringLiteral("Time Out")).share(1),
        DataColumn(QStringLiteral("Hours")).share(1).align(Qt::AlignRight),
        DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(140).compactPills(),
    };
}

QList<DataRow> AttendanceRows::historyRows(const std::vector<AttendanceRecord>& records, const QDateTime& now,
                                           const AttendanceRules& rules) {
    QList<DataRow> rows;
    rows.reserve(static_cast<qsizetype>(records.size()));
    for (const AttendanceRecord& record : records) {
        // The running time is fixed text here, so it moves on only when the rows are built again
        // with a later `now`.
        DataCell hoursCell = record.timeOut ? closedHoursCell(record) : DataCell(runningTime(record.timeIn, now));
        rows.append(DataRow{record.id,
                            {dateCell(record), timeCell(record.timeIn, rules), timeCell(record.timeOut, rules), hoursCell,
                             statusCell(record).withToolTip(statusToolTip(record))}});
    }
    return rows;
}

}  // namespace zelmo
