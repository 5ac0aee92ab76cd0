/*
 * Builds the user's attendance page and keeps it in step with three providers. The range watch
 * writes the button's text, the history watch passes each load through TableStates::follow() to
 * showHistory(), and the clock watch renames the zone and redraws sessions already shown. User
 * actions do not touch the widgets directly: pickRange() sets the range provider, the retry
 * callbacks invalidate the history provider, and the page changes when the watches report back.
 */
#include "features/attendance/presentation/my_attendance_view.h"

#include "core/utils/async/while_alive.h"
#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/presentation/attendance_clock_actions.h"
#include "features/attendance/presentation/attendance_rows.h"

#include "core/errors/app_failure.h"
#include "core/utils/formatters/fmt.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/table_states.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"
#include "state/provider_container.h"

#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace zelmo {

// The container is held by reference and read long after construction, so it must outlive the
// view. m_shownHistory gets a function instead of a range, because the range can change while the
// page is open and has to be read when it is needed.
MyAttendanceView::MyAttendanceView(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clockActions(new AttendanceClockActions(container)),
      m_range(PageHeader::actionButton(MaterialIcons::icon(u"date_range", AppColors::brand()), QString(), true)),
      m_figures(new QWidget),
      m_table(new DataTable(AttendanceRows::historyColumns(), nullptr, container.read(uiClockProvider))),
      m_zone(new PlainLabel(QString())),
      m_shownHistory([&container] { return container.read(myAttendanceRangeProvider); }) {
    // The returned task is dropped on purpose of the call: a QCoro task starts at once and runs on
    // without its handle.
    connect(m_range, &QPushButton::clicked, this, [this] { pickRange(); });
    auto* header = new PageHeader(QStringLiteral("My Attendance"),
                                  QStringLiteral("Use Time In when you start work and Time Out when you finish"),
                                  {m_clockActions, m_range});
    // m_figures stays for the page's whole life as a slot; showHistory() swaps only what is inside
    // it.
    WidgetSlot::layoutOf(m_figures);
    m_table->setEmptyState(MaterialIcons::icon(u"history", AppColors::muted()),
                           QStringLiteral("No sessions in this range"), QStringLiteral("Pick a different date range to see earlier days."));
    m_zone->setFont(Typography::caption());
    Typography::setMuted(m_zone);
    auto* card = new SectionCard(m_table, QMargins(0, 4, 0, 4), QStringLiteral("Session history"), {m_zone}, true);
    auto* page = new PageBody({header, m_figures, card}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // The button is created with an empty text, so its dates come from here alone, whoever sets
    // the range.
    m_rangeWatch = container.listen(
        myAttendanceRangeProvider,
        [this](const AttendanceRange& range) { m_range->setText(Fmt::date(range.first) + QStringLiteral("  ->  ") + Fmt::date(range.second)); },
        true);
    m_historyWatch = container.listen(
        myAttendanceProvider,
        [this](const state::AsyncValue<std::vector<AttendanceRecord>>& history) {
            // Reloads that change no session keep the figures and the rows as they are, and so does a
            // failed one, under the table's failure line; another range's sessions never stand for this one's.
            TableStates::follow(*m_table, m_shownHistory, history, [this](const auto& shown) { showHistory(shown); },
                                [this] { m_container.invalidate(myAttendanceProvider); });
        },
        true);
    // Rows are built with the rules in force when they are drawn, so new rules mean building them
    // again from the provider's present value. Before any sessions have been drawn there is
    // nothing to redo, and the history watch will draw them with the rules it then reads.
    m_clockWatch = container.listen(
        attendanceClockProvider,
        [this](const AttendanceRules& rules) {
            m_zone->setText(rules.zoneCaption(m_container.read(uiClockProvider)->now()));
            if (m_shownHistory.hasDrawnData()) {
                showHistory(m_container.read(myAttendanceProvider));  // the same sessions on the new clock
            }
        },
        true);
}

// Draws one state of the history. Data builds the cards and the rows, loading puts a skeleton in
// place of the cards and empties the table, and an error leaves `next` null, so no cards are built
// and the table alone tells of the failure.
void MyAttendanceView::showHistory(const state::AsyncValue<std::vector<AttendanceRecord>>& history) {
    QWidget* next = nullptr;
    history.when(
        [this, &next](const std::vector<AttendanceRecord>& records) {
            // The sum and the rows get the same `now`, so a running session is measured to the
            // same moment in both.
            const QDateTime now = m_container.read(uiClockProvider)->now();
            std::chrono::minutes worked{0};
            QSet<QDate> days;
            int autoClosed = 0;
            // Days are collected in a set because one day can hold several sessions: two on the
            // same date, of 240 and 245 minutes, give 485 minutes worked, 1 day and "2 sessions".
            for (const AttendanceRecord& record : records) {
                worked += record.workedMinutes(now);
                days.insert(record.date.date());
                autoClosed += record.status == AttendanceStatus::autoClosed ? 1 : 0;
            }
            const qsizetype count = static_cast<qsizetype>(records.size());
            next = new StatCardRow({
                new StatCard(QStringLiteral("Hours in range"), Fmt::workedTime(worked),
                             MaterialIcons::icon(u"timer", AppColors::brand()), AppColors::brand(),
                             QStringLiteral("All sessions summed, h:mm")),
                new StatCard(QStringLiteral("Days worked"), QString::number(days.size()),
                             MaterialIcons::icon(u"date_range", AppColors::info()), AppColors::info(),
                             QString::number(count) + (count == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions"))),
                new StatCard(QStringLiteral("Auto-closed"), QString::number(autoClosed),
                             MaterialIcons::icon(u"timer", AppColors::warning()),
                             autoClosed == 0 ? AppColors::inactive() : AppColors::warning(), QStringLiteral("Closed by the nightly job")),
            });
            m_table->setRows(AttendanceRows::historyRows(records, now, m_container.read(attendanceClockProvider)));
        },
        [this](std::exception_ptr error) {
            m_table->showError(AppFailure::from(error).message(), [this] { m_container.invalidate(myAttendanceProvider); });
        },
        [this, &next] {
            // Plain loading comes only first and for another user: no row of the previous one may stay.
            next = new TableSkeleton(2, 3, nullptr, m_container.read(uiClockProvider));
            m_table->setRows({});
            m_table->showLoading();
        });
    // replace() is given both the outgoing and the incoming content, so the member may move on
    // only after the call; otherwise the next call would name the wrong widget as the outgoing
    // one.
    WidgetSlot::replace(m_figures, m_figuresContent, next);
    m_figuresContent = next;
}

QCoro::Task<> MyAttendanceView::pickRange() {
    Clock& clock = *m_container.read(uiClockProvider);
    const AttendanceRange range = m_container.read(myAttendanceRangeProvider);
    // The dialog's limits move with the current local year: in 2026 they run from January 1, 2023
    // to December 31, 2027.
    const int year = clock.now().toLocalTime().date().year();
    QCoro::Task<std::optional<DateRange>> picking = DateRangePickerDialog::pick(
        clock, this, DateRange{range.first.date(), range.second.date()}, QDate(year - 3, 1, 1), QDate(year + 1, 12, 31));
    // Members are used after the wait, and the page may be closed while the dialog is open, so the
    // wait is tied to this widget.
    const std::optional<DateRange> picked = co_await whileAlive(this, std::move(picking));
    if (picked) {
        // Both ends are stored as starts of days: picking March 1 to March 15 stores the start of
        // March 15 as the second end, not its last moment. Without a picked range the provider
        // keeps its value.
        m_container.notifier(myAttendanceRangeProvider).set({picked->first.startOfDay(), picked->last.startOfDay()});
    }
}

}  // namespace zelmo
