#pragma once

#include "features/attendance/domain/attendance_filter.h"
#include "features/attendance/domain/attendance_record.h"
#include "features/attendance/domain/attendance_rules.h"
#include "features/attendance/domain/attendance_summary.h"

#include "base/clock.h"
#include "shared/widgets/shown_result.h"
#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AttendanceClockActions;
class AttendanceFilterBar;
class AttendanceTableDelegate;
class DataTable;

// The supervisors' attendance page: the business day's figures, every session of the filtered days
// with a dot for who is timed in now, corrections, and the export of the listed sessions to a
// workbook. Every 30 seconds (on the UI clock) the "Hours" column repaints, so running times move
// on; the rows themselves change only when the list does. Days and times are on the company's
// attendance clock, which the sessions' heading names.
class AttendanceMonitorView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTick{30};

    explicit AttendanceMonitorView(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~AttendanceMonitorView() override;

    AttendanceClockActions* clockActions() const { return m_clockActions; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* refreshButton() const { return m_refresh; }
    AttendanceFilterBar* filterBar() const { return m_filters; }
    DataTable* table() const { return m_table; }
    AttendanceTableDelegate* delegate() const { return m_delegate; }
    QWidget* figures() const { return m_figures; }
    QLabel* countLabel() const { return m_count; }
    QLabel* zoneLabel() const { return m_zone; }

    QCoro::Task<> exportSessions();
    QCoro::Task<> correct(QString id);

private:
    void showSummary(const state::AsyncValue<AttendanceSummary>& summary);
    void showList();
    // The thin line over the rows while a reload of the sessions or the figures failed.
    void showReloadFailure();
    void reload();
    void repaintHours();

    // The filter and the search term the sessions were read for.
    using ListQuery = std::pair<AttendanceFilter, QString>;

    state::ProviderContainer& m_container;
    AttendanceClockActions* m_clockActions;
    QPushButton* m_export;
    QPushButton* m_refresh;
    QWidget* m_figures;
    QWidget* m_figuresContent = nullptr;
    QLabel* m_count;
    QLabel* m_zone;
    AttendanceFilterBar* m_filters;
    DataTable* m_table;
    AttendanceTableDelegate* m_delegate;
    state::AsyncValue<std::vector<AttendanceRecord>> m_list;
    ShownResult<AttendanceSummary> m_shownSummary;
    ShownResult<std::vector<AttendanceRecord>, ListQuery> m_shownList;
    ShownResult<QSet<QString>> m_shownTimedIn;
    QSet<QString> m_timedIn;
    std::unique_ptr<Timer> m_tick;
    state::ProviderSubscription m_summaryWatch;
    state::ProviderSubscription m_listWatch;
    state::ProviderSubscription m_timedInWatch;
    state::ProviderSubscription m_clockWatch;
};

}  // namespace zelmo
