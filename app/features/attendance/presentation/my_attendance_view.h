#pragma once

#include "features/attendance/application/my_attendance_range_notifier.h"
#include "features/attendance/domain/attendance_record.h"
#include "features/attendance/domain/attendance_rules.h"

#include "shared/widgets/shown_result.h"
#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AttendanceClockActions;
class DataTable;

// The signed-in user's own attendance: clocking in and out, a date range (this month so far at
// first), the range's hours, days worked and auto-closed sessions, and the sessions themselves.
// Running times are those of the moment the list arrived; this page has no timer. Days and times are
// on the company's attendance clock, which the history's heading names.
class MyAttendanceView : public QWidget {
    Q_OBJECT
public:
    explicit MyAttendanceView(state::ProviderContainer& container, QWidget* parent = nullptr);

    AttendanceClockActions* clockActions() const { return m_clockActions; }
    QPushButton* rangeButton() const { return m_range; }
    DataTable* table() const { return m_table; }
    QWidget* figures() const { return m_figures; }
    QLabel* zoneLabel() const { return m_zone; }

    QCoro::Task<> pickRange();

private:
    void showHistory(const state::AsyncValue<std::vector<AttendanceRecord>>& history);

    state::ProviderContainer& m_container;
    AttendanceClockActions* m_clockActions;
    QPushButton* m_range;
    QWidget* m_figures;
    QWidget* m_figuresContent = nullptr;
    DataTable* m_table;
    QLabel* m_zone;
    // The sessions belong to the range they were read for.
    ShownResult<std::vector<AttendanceRecord>, AttendanceRange> m_shownHistory;
    state::ProviderSubscription m_rangeWatch;
    state::ProviderSubscription m_historyWatch;
    state::ProviderSubscription m_clockWatch;
};

}  // namespace zelmo
