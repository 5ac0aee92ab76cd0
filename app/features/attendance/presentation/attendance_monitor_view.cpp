/*
 * Lays out the attendance page and redraws it from four provider subscriptions: the summary, the
 * timed-in ids, the attendance rules and the session list. ShownResult members decide whether a
 * new result needs drawing at all. The last list drawn is kept in m_list, so a change of ids or
 * rules rebuilds the rows through showList without loading sessions again. Export and correction
 * are coroutines that work on their own copy of that list and wait through whileAlive, because the
 * page can go while they are suspended.
 */
#include "features/attendance/presentation/attendance_monitor_view.h"

#include "core/utils/async/while_alive.h"
#include "features/attendance/application/attendance_correction_save.h"
#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/presentation/attendance_clock_actions.h"
#include "features/attendance/presentation/attendance_correction_dialog.h"
#include "features/attendance/presentation/attendance_filter_bar.h"
#include "features/attendance/presentation/attendance_rows.h"
#include "features/attendance/presentation/attendance_table_delegate.h"
#include "features/attendance/presentation/attendance_workbook.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/export/file_exporter.h"
#include "core/utils/formatters/fmt.h"
#include "shared/providers/file_saver_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/providers/url_launcher_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/export_notice.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"
#include "state/provider_container.h"

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace zelmo {
namespace {

// Gives "1 record", but "0 records" and "3 records". It only adds an "s", so the noun has to be
// one with a regular plural.
QString plural(qsizetype count, const char* noun) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) + (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

// The delegate takes the table's model, so m_table has to stay declared before m_delegate in the
// class. The list query is read afresh whenever m_shownList asks for it, and the search term is
// trimmed there, so extra spaces around a term do not make it another query. The subscriptions are
// made last, when the widgets their callbacks touch are in place.
AttendanceMonitorView::AttendanceMonitorView(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clockActions(new AttendanceClockActions(container)),
      m_export(PageHeader::actionButton(MaterialIcons::icon(u"download", AppColors::onColor()),
                                        QStringLiteral("Download Excel"), false)),
      m_refresh(PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()), QStringLiteral("Refresh"), true)),
      m_figures(new QWidget),
      m_count(new PlainLabel(QString())),
      m_zone(new PlainLabel(QString())),
      m_filters(new AttendanceFilterBar(container)),
      m_table(new DataTable(AttendanceRows::monitorColumns(), nullptr, container.read(uiClockProvider))),
      m_delegate(new AttendanceTableDelegate(*m_table->model(), *container.read(uiClockProvider), m_table)),
      m_shownList([&container] { return ListQuery(container.read(attendanceFilterProvider), container.read(attendanceSearchProvider).trimmed()); }) {
    // The returned task is dropped here; the coroutine runs on by itself and reports its own
    // outcome in toasts.
    connect(m_export, &QPushButton::clicked, this, [this] { exportSessions(); });
    connect(m_refresh, &QPushButton::clicked, this, &AttendanceMonitorView::reload);
    auto* header = new PageHeader(QStringLiteral("Attendance"), QStringLiteral("Who is at work, and who is taking calls"),
                                  {m_clockActions, m_export, m_refresh});
    WidgetSlot::layoutOf(m_figures);
    for (QLabel* caption : {m_count, m_zone}) {
        caption->setFont(Typography::caption());
        Typography::setMuted(caption);
    }

    m_table->setDelegate(m_delegate);
    // The fixed columns of monitorColumns add up to 842, so a width of 1000 leaves 158 for Agent,
    // the one column that takes a share. Widening a fixed column takes that room from the names.
    m_table->setMinimumTableWidth(1000);
    m_table->setEmptyState(MaterialIcons::icon(u"history", AppColors::muted()),
                           QStringLiteral("No sessions in this range"), QStringLiteral("Adjust the date range or clear the filters."));
    // The key is the row's key, which monitorRows sets to the session's id, so it can go straight
    // to correct().
    connect(m_table, &DataTable::actionTriggered, this, [this](const QString& key, const QString& action) {
        if (action == AttendanceRows::kCorrect) {
            correct(key);
        }
    });
    // The filters sit above the rows rather than in the card's heading, so that they can wrap.
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(m_filters);
    bodyLayout->addWidget(m_table, 1);
    auto* card = new SectionCard(body, QMargins(0, 4, 0, 4), QStringLiteral("Sessions"), {m_zone, m_count}, true);
    auto* page = new PageBody({header, m_figures, card}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // The timer loads nothing. Between two ticks a running time on screen can be up to 30 seconds
    // behind the clock.
    m_tick = container.read(uiClockProvider)->periodic(kTick, [this] { repaintHours(); });
    m_summaryWatch = container.listen(
        attendanceSummaryProvider,
        [this](const state::AsyncValue<AttendanceSummary>& summary) {
            // Reloads that change no figure keep the cards as they are.
            if (m_shownSummary.needsDrawing(summary)) {
                showSummary(summary);
            }
            // Runs even when the cards were not redrawn: a failed reload leaves them as they are,
            // and its line over the table must still appear.
            showReloadFailure();
        },
        true);
    m_timedInWatch = container.listen(
        timedInUserIdsProvider,
        [this](const state::AsyncValue<QSet<QString>>& ids) {
            // The dot colours are part of the rows' cells, so a changed set means building the
            // rows again, while an unchanged one must not disturb the table.
            if (!m_shownTimedIn.needsDrawing(ids)) {
                return;
            }
            // Plain loading: another user signed in, and who was timed in is theirs to read again.
            m_timedIn = ids.valueOrNull().value_or(QSet<QString>());
            showList();
        },
        true);
    m_clockWatch = container.listen(
        attendanceClockProvider,
        [this](const AttendanceRules& rules) {
            m_zone->setText(rules.zoneCaption(m_container.read(uiClockProvider)->now()));
            showList();  // the same sessions on the new clock
        },
        true);
    m_listWatch = container.listen(
        attendanceListProvider,
        [this](const state::AsyncValue<std::vector<AttendanceRecord>>& list) {
            // Reloads that change no session keep the rows (scroll, selection) and the count as they are;
            // a failed one keeps them too, while the rows of another filter or search never stand for this one's.
            if (m_shownList.needsDrawing(list)) {
                // Stored before drawing, because showList reads m_list and not the argument, and
                // the other subscriptions redraw from it later.
                m_list = list;
                showList();
                // Asked after showList, so that the scroll to the top applies to the new rows. A
                // reload of the same filter and search does not ask for it, which leaves a
                // reader's place alone.
                if (m_shownList.drewAnotherQuery()) {
                    m_table->showFirstRows();
                }
            }
            showReloadFailure();
        },
        true);
}

// Members are destroyed in reverse order of declaration. The subscriptions and the timer come last
// in the class, so they go before the list, the shown results and the ids that their callbacks
// use; keep new state above them.
AttendanceMonitorView::~AttendanceMonitorView() = default;

// Swaps the content under m_figures for cards, a skeleton or nothing. The value is tested first,
// so a summary that has figures shows them whatever else its state says; with neither a value nor
// loading, `next` stays null.
void AttendanceMonitorView::showSummary(const state::AsyncValue<AttendanceSummary>& summary) {
    QWidget* next = nullptr;
    if (summary.hasValue()) {
        const AttendanceSummary& s = summary.value();
        const QIcon icon = MaterialIcons::icon(u"group", AppColors::brand());
        // The average arrives in decimal hours and is rounded to whole minutes before formatting:
        // 7.51 hours is 450.6 minutes, so 451. When nobody is absent the last card takes the
        // inactive colour, though its icon is still made in the warning colour.
        next = new StatCardRow({
            new StatCard(QStringLiteral("Total Agents"), QString::number(s.totalAgents), icon, AppColors::brand(),
                         QStringLiteral("Active accounts")),
            new StatCard(QStringLiteral("Timed In"), QString::number(s.timedIn),
                         MaterialIcons::icon(u"login", AppColors::success()), AppColors::success(),
                         QString::number(s.availableNow) + QStringLiteral(" available for calls")),
            new StatCard(QStringLiteral("Timed Out Today"), QString::number(s.timedOutToday),
                         MaterialIcons::icon(u"logout", AppColors::info()), AppColors::info()),
            new StatCard(QStringLiteral("Absent Today"), QString::number(s.absentToday),
                         MaterialIcons::icon(u"timer", AppColors::warning()),
                         s.absentToday == 0 ? AppColors::inactive() : AppColors::warning(),
                         QStringLiteral("Avg ") + Fmt::workedTime(std::chrono::minutes(std::llround(s.averageHours * 60))) +
                             QStringLiteral(" worked")),
        });
    } else if (summary.isLoading()) {
        next = new TableSkeleton(2, 4, nullptr, m_container.read(uiClockProvider));
    }
    WidgetSlot::replace(m_figures, m_figuresContent, next);
    // Remembered because the next call has to name the widget that is to be replaced.
    m_figuresContent = next;
}

// Draws m_list as rows, an error or a loading state. The rows combine three sources: the sessions,
// m_timedIn for the dots and the attendance rules for the times, which is why a change in any of
// them ends up here.
void AttendanceMonitorView::showList() {
    m_list.when(
        [this](const std::vector<AttendanceRecord>& records) {
            QHash<QString, QDateTime> openSince;
            for (const AttendanceRecord& record : records) {
                // No time out means the session is still open. Its start goes to the delegate
                // under the record's id, the same key its row carries.
                if (!record.timeOut) {
                    openSince.insert(record.id, record.timeIn);
                }
            }
            // Replaces the whole map, so a session closed since the last load drops out and its
            // cell shows its stored hours again. It is set before the rows, so a paint of the new
            // rows finds the matching start times.
            m_delegate->setOpenSince(std::move(openSince));
            m_table->setRows(AttendanceRows::monitorRows(records, m_timedIn, m_container.read(attendanceClockProvider)));
            m_count->setText(plural(static_cast<qsizetype>(records.size()), "record"));
        },
        [this](std::exception_ptr error) {
            m_count->clear();
            // This retry loads the sessions alone; the figures have a provider of their own.
            m_table->showError(AppFailure::from(error).message(), [this] { m_container.invalidate(attendanceListProvider); });
        },
        [this] {
            // Plain loading comes only first and for another user: no row of the previous one may stay.
            m_count->clear();
            m_delegate->setOpenSince({});
            m_table->setRows({});
            m_table->showLoading();
        });
}

// A failure of the sessions goes before one of the figures, as there is one line for both. With
// neither, a null pointer is handed on. The retry reloads both, whichever failed.
void AttendanceMonitorView::showReloadFailure() {
    const std::exception_ptr failure = m_shownList.reloadFailure() ? m_shownList.reloadFailure() : m_shownSummary.reloadFailure();
    m_table->showReloadFailure(failure, [this] { reload(); });
}

// Only invalidates the two providers; the new results come back through the subscriptions, which
// decide what to redraw.
void AttendanceMonitorView::reload() {
    m_container.invalidate(attendanceListProvider);
    m_container.invalidate(attendanceSummaryProvider);
}

void AttendanceMonitorView::repaintHours() {
    // A hidden page or a table showing its loading, empty or error state has no running times to
    // move on.
    if (!isVisible() || m_table->page() != DataTable::Page::rows) {
        return;
    }
    QTableView* view = m_table->view();
    const int column = AttendanceRows::hours;
    // Only the strip of the Hours column is marked for painting. The viewport position takes
    // sideways scrolling into account, and the delegate reads the clock when the paint happens.
    view->viewport()->update(QRect(view->columnViewportPosition(column), 0, view->columnWidth(column), view->viewport()->height()));
}

// Saves the sessions now listed as a workbook, then shows a notice with their number and the path.
// Failures end in an error toast, except the page's own disappearance.
QCoro::Task<> AttendanceMonitorView::exportSessions() {
    // A copy, because a reload may replace m_list while the file is being saved; the number in the
    // notice then still matches the file.
    const std::vector<AttendanceRecord> records = m_list.valueOrNull().value_or(std::vector<AttendanceRecord>());
    if (records.empty()) {
        AppToast::warning(this, QStringLiteral("Nothing to export in this range."));
        co_return;
    }
    try {
        FileSaverClient* saver = m_container.read(fileSaverProvider);
        if (!saver) {
            throw AppFailure(QStringLiteral("Saving files is not available here."));
        }
        const AttendanceRules rules = m_container.read(attendanceClockProvider);
        // The file is named after the attendance clock's business day, which can differ from the
        // computer's own date.
        const QDate today = rules.businessDay(m_container.read(uiClockProvider)->now());
        FileExporter exporter(*saver);
        QCoro::Task<QString> saving = exporter.save(AttendanceWorkbook::fileName(today), AttendanceWorkbook::build(records, rules));
        const QString path = co_await whileAlive(this, std::move(saving));
        const QString done = QString::number(records.size()) +
                             (records.size() == 1 ? QStringLiteral(" session exported") : QStringLiteral(" sessions exported"));
        ExportNotice::show(this, m_container.read(urlLauncherProvider), done, path);
    } catch (const OwnerGone&) {
        // The page is gone, so this must not reach the handler below, which shows its toast on
        // `this`.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

// Asks for a correction of one session and confirms it once saved. The id is taken by value: a
// reference to the signal's argument would dangle after the first suspension.
QCoro::Task<> AttendanceMonitorView::correct(QString id) {
    // The copy lives in the coroutine's frame, so `found` stays valid while the dialog is open,
    // even if a reload replaces m_list.
    const std::vector<AttendanceRecord> records = m_list.valueOrNull().value_or(std::vector<AttendanceRecord>());
    const auto found = std::find_if(records.begin(), records.end(), [&id](const AttendanceRecord& r) { return r.id == id; });
    // The row may have left the list since it was drawn; there is then nothing to correct.
    if (found == records.end()) {
        co_return;
    }
    // The correction is written from the dialog, which stays open with what was typed when it is
    // refused; the lists load again once it is in, whether or not this page is still shown.
    AttendanceCorrectionDialog::Save save = [this, id](AttendanceCorrectionDialog::Correction correction) {
        return startSessionJob<AttendanceCorrectionSave>(m_container, ActionReporter(this), id, std::move(correction.reason),
                                                         std::move(correction.timeIn), std::move(correction.timeOut))
            ->result();
    };
    QCoro::Task<bool> asking = AttendanceCorrectionDialog::askFor(*found, m_container.read(attendanceClockProvider),
                                                                  *m_container.read(uiClockProvider), std::move(save), this);
    // A false answer ends without a toast.
    if (co_await whileAlive(this, std::move(asking))) {
        AppToast::success(this, QStringLiteral("Correction saved."));
    }
}

}  // namespace zelmo
