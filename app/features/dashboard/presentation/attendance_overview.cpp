/*
 * Lists the business day's attendance sessions in a table inside a dashboard card. The provider
 * delivers the records, and table turns them into rows, using the clock for sessions still open
 * and the attendance rules for the time zone. A new delivery builds a new table; without records
 * an empty state stands in its place.
 */
#include "features/dashboard/presentation/attendance_overview.h"

#include "core/utils/formatters/fmt.h"
#include "features/attendance/application/attendance_providers.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/empty_state.h"

#include "base/clock.h"
#include "shared/widgets/material_icons.h"


namespace zelmo {
namespace {

// The cells in table are filled by position, so a change of order here needs the same change
// there. The fixed widths add up to 676, which leaves the name about 204 at the table's minimum
// width of 880.
QList<DataColumn> columns() {
    return {
        DataColumn(QStringLiteral("Agent"), CellKind::twoLine).share(1),
        DataColumn(QStringLiteral("Type"), CellKind::pill).fixedWidth(96).compactPills(),
        DataColumn(QStringLiteral("Date")).fixedWidth(104),
        DataColumn(QStringLiteral("Time In")).fixedWidth(88),
        DataColumn(QStringLiteral("Time Out")).fixedWidth(92),
        DataColumn(QStringLiteral("Hours")).fixedWidth(80).align(Qt::AlignRight),
        DataColumn(QStringLiteral("Presence"), CellKind::pill).fixedWidth(104).compactPills(),
        DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(112).compactPills(),
    };
}

// Without a label the cell reads "--" and the colour goes unused, which is why callers may pass an
// empty QColor along with nullopt.
DataCell pillOr(const std::optional<QString>& label, const QColor& color) {
    return label ? DataCell(*label).withColor(color) : DataCell(QStringLiteral("--"));
}

QWidget* table(const std::vector<AttendanceRecord>& records, const Clock& clock, const AttendanceRules& rules) {
    if (records.empty()) {
        auto* empty = new EmptyState(MaterialIcons::icon(u"schedule", AppColors::brand()),
                                     QStringLiteral("No attendance today"),
                                     QStringLiteral("Agent sessions will appear here after they time in."));
        empty->setFixedHeight(300);
        return empty;
    }
    // Taken once, so the open sessions of one table are measured against the same moment. Their
    // hours stand as of this drawing; nothing here moves them on until records are delivered
    // again.
    const QDateTime now = clock.now();
    QList<DataRow> rows;
    for (const AttendanceRecord& record : records) {
        // A session without a time out is still open, and its hours are worked out up to now. A
        // closed one shows the hours stored with its record.
        const bool open = !record.timeOut;
        // A server clock ahead of ours would make an open session negative; it reads 0:00 instead.
        const QString hours = open ? Fmt::workedTime(record.elapsed(now)) : record.storedHoursText();
        rows.append(DataRow{
            record.id,
            {DataCell(record.fullName.value_or(QStringLiteral("Unknown agent")))
                 .withSecondary(record.role ? record.role->label() : QStringLiteral("Agent"))
                 .withColor(open ? AppColors::success() : AppColors::inactive()),
             pillOr(record.agentType ? std::optional(record.agentType->label()) : std::nullopt,
                    record.agentType ? record.agentType->color() : QColor()),
             DataCell(Fmt::date(record.date)), DataCell(Fmt::time(record.timeIn, rules.zone)),
             DataCell(open ? QStringLiteral("--") : Fmt::time(record.timeOut, rules.zone)), DataCell(hours),
             pillOr(record.presence ? std::optional(record.presence->label()) : std::nullopt,
                    record.presence ? record.presence->color() : QColor()),
             DataCell(record.status.label()).withColor(record.status.color())}});
    }
    auto* view = new DataTable(columns());
    // Wide enough for every column at the kit's type sizes, with room for the name; narrower cards scroll sideways.
    view->setMinimumTableWidth(880);
    // Keeps the card's height the same for one row or a hundred.
    view->setFixedHeight(420);
    view->setRows(std::move(rows));
    return view;
}

}  // namespace

AttendanceOverview::AttendanceOverview(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : DashboardCard(QStringLiteral("Attendance - today"), QStringLiteral("Open attendance"),
                    QStringLiteral("/attendance"), router, 92, parent) {
    // The callback keeps this pointer and a reference to the container, so both the clock and the
    // container must outlive the card.
    const Clock* clock = container.read(uiClockProvider);
    // Days and times on the company's attendance clock, as the attendance pages show them; the day's
    // rows are read once that clock is known.
    follow(container, dashboard::attendanceTodayProvider, [clock, &container](const std::vector<AttendanceRecord>& records) {
        // Reads the rules afresh for each delivery, so the times use the zone known at that
        // moment.
        return table(records, *clock, container.read(attendanceClockProvider));
    });
}

}  // namespace zelmo
