/*
 * Lays out attendance records as a workbook, one row per session under a heading row, and names
 * the file. The heading and the record rows are matched by position, so a new column has to go
 * into both at the same place.
 */
#include "features/attendance/presentation/attendance_workbook.h"

#include "core/utils/formatters/fmt.h"

namespace zelmo {

WorkbookWriter AttendanceWorkbook::build(const std::vector<AttendanceRecord>& records, const AttendanceRules& rules) {
    const auto when = [&rules](const std::optional<QDateTime>& time) -> WorkbookWriter::Cell {
        return time ? Fmt::dateTime(time, rules.zone) : QString();
    };
    // The zone's id goes into the two time headings, as in "Time in (Europe/Paris)", because the
    // cells themselves are converted to that zone.
    const QString zone = QStringLiteral(" (%1)").arg(QString::fromUtf8(rules.zone.id()));
    WorkbookWriter workbook;
    workbook.addRow({QStringLiteral("Agent"), QStringLiteral("Role"), QStringLiteral("Agent type"), QStringLiteral("Date"),
                     QStringLiteral("Time in") + zone, QStringLiteral("Time out") + zone, QStringLiteral("Payroll hours (decimal)"),
                     QStringLiteral("Status"), QStringLiteral("Auto closed"), QStringLiteral("Correction reason")});
    for (const AttendanceRecord& record : records) {
        // The total is written as a number, so a spreadsheet can add it up. A missing one becomes
        // empty text, not a zero that would read as no work done.
        workbook.addRow({record.fullName.value_or(QString()), record.role ? record.role->label() : QString(),
                         record.agentType ? record.agentType->label() : QString(), record.date.date().toString(Qt::ISODate),
                         when(record.timeIn), when(record.timeOut),
                         record.totalHours ? WorkbookWriter::Cell(*record.totalHours) : WorkbookWriter::Cell(QString()),
                         record.status.label(), record.autoClosed ? QStringLiteral("Yes") : QStringLiteral("No"),
                         record.correctionReason.value_or(QString())});
    }
    return workbook;
}

// The ISO form puts the year first, so the files sort by day.
QString AttendanceWorkbook::fileName(const QDate& today) { return QStringLiteral("attendance-") + today.toString(Qt::ISODate); }

}  // namespace zelmo
