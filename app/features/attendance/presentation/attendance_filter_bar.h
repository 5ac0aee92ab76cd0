#pragma once

#include "features/attendance/domain/attendance_filter.h"
#include "features/auth/domain/profile.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QPushButton;
class QToolButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class TextField;

// The monitor's filters in one row: the name search, the date range, the person, the agent type
// and the status, and a button that puts them all back. Each change goes straight to the providers.
class AttendanceFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceFilterBar(state::ProviderContainer& container, QWidget* parent = nullptr);

    TextField* search() const { return m_search; }
    QPushButton* rangeButton() const { return m_range; }
    AppDropdown* agent() const { return m_agent; }
    AppDropdown* type() const { return m_type; }
    AppDropdown* status() const { return m_status; }
    QToolButton* resetButton() const { return m_reset; }

    QCoro::Task<> pickRange();
    void reset();

private:
    void showFilter(const AttendanceFilter& filter);
    void showUsers(const std::vector<Profile>& users);

    state::ProviderContainer& m_container;
    TextField* m_search;
    QPushButton* m_range;
    AppDropdown* m_agent;
    AppDropdown* m_type;
    AppDropdown* m_status;
    QToolButton* m_reset;
    bool m_showing = false;
    state::ProviderSubscription m_filterWatch;
    state::ProviderSubscription m_searchWatch;
    state::ProviderSubscription m_usersWatch;
};

}  // namespace zelmo
