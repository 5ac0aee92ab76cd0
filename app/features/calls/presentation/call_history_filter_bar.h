#pragma once

#include "features/auth/domain/profile.h"

#include "shared/widgets/date_range.h"
#include "shared/widgets/shown_result.h"
#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QToolButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class Clock;
class TextField;

// The call history's filter row: number search, agent (for a super admin's all-calls view), direction,
// status, days and "Clear filters". Every control writes its filter's provider at once and opens
// showing the value in force. The row scrolls sideways when the page is narrower than it.
class CallHistoryFilterBar : public QWidget {
    Q_OBJECT
public:
    CallHistoryFilterBar(state::ProviderContainer& container, QWidget* parent = nullptr);

    // "All dates", or the first and last day of the range.
    static QString rangeText(const std::optional<DateRange>& range);

    TextField* search() const { return m_search; }
    // The agent filter, while it is offered and its list has loaded.
    AppDropdown* agent() const { return m_agentShown ? m_agent : nullptr; }
    AppDropdown* direction() const { return m_direction; }
    AppDropdown* status() const { return m_status; }
    QPushButton* dates() const { return m_dates; }
    QToolButton* clear() const { return m_clear; }

    // Shows or hides the agent filter (a super admin's all-calls view only).
    void setAgentFilterShown(bool shown);

    QCoro::Task<> pickDates();

private:
    void showUsers(const state::AsyncValue<std::vector<Profile>>& users);
    void clearFilters();

    state::ProviderContainer& m_container;
    Clock& m_clock;
    TextField* m_search;
    QWidget* m_agentSlot;
    AppDropdown* m_agent = nullptr;
    AppDropdown* m_direction;
    AppDropdown* m_status;
    QPushButton* m_dates;
    QToolButton* m_clear;
    bool m_agentShown = false;
    ShownResult<std::vector<Profile>> m_shownUsers;
    state::ProviderSubscription m_users;
    std::vector<state::ProviderSubscription> m_filters;
};

}  // namespace zelmo
