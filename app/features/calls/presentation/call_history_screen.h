#pragma once

#include "features/auth/application/signed_in_user.h"
#include "features/calls/domain/call_history_totals.h"
#include "features/calls/domain/call_log.h"
#include "features/calls/domain/call_status.h"
#include "shared/widgets/date_range.h"

#include "features/softphone/presentation/phone_controls/table_number_menu.h"
#include "shared/widgets/shown_result.h"
#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QWidget>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class CallHistoryFilterBar;
class CallHistoryTable;
class Clock;
class PageBody;
class SegmentedSwitch;
class StatCardRow;

// "/call-history": the signed-in user's calls (a super admin may look at everybody's, and narrow
// them to one agent) with filters, four figures the server counts over every call the filters select
// (each saying which dates they cover), and per recorded call its analysis and its recording. A "number" in the address fills the number search.
class CallHistoryScreen : public QWidget {
    Q_OBJECT
public:
    CallHistoryScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    CallHistoryFilterBar* filterBar() const { return m_filters; }
    CallHistoryTable* table() const { return m_table; }
    StatCardRow* totals() const { return m_totals; }
    // The all/my switch, for a super admin only.
    SegmentedSwitch* viewSwitch() const { return m_viewSwitch; }
    QWidget* header() const { return m_header; }
    PageBody* body() const { return m_body; }

private:
    // The filters a list of calls was read with: all calls, agent, direction, status, search, dates.
    using CallsQuery = std::tuple<bool, std::optional<QString>, std::optional<QString>, std::optional<CallStatus>, QString,
                                  std::optional<DateRange>>;

    // Whether the signed-in user is a super admin looking at all calls.
    bool showsAllCalls() const;
    void showView();
    void present(const state::AsyncValue<std::vector<CallLog>>& calls);
    void showTotals();
    // What the figures cover: the dates, and whether other filters narrow them.
    QString coverage() const;
    void reload();

    state::ProviderContainer& m_container;
    Clock& m_clock;
    std::optional<SignedInUser> m_user;
    std::optional<std::pair<bool, bool>> m_shownHeader;  // super admin, all calls
    bool m_allCalls = true;
    // The figures shown and what they cover.
    std::optional<std::pair<CallHistoryTotals, QString>> m_shownTotals;
    ShownResult<std::vector<CallLog>, CallsQuery> m_shownCalls;
    PageBody* m_body;
    QWidget* m_headerSlot;
    QWidget* m_header = nullptr;
    SegmentedSwitch* m_viewSwitch = nullptr;
    CallHistoryFilterBar* m_filters;
    QWidget* m_totalsSlot;
    StatCardRow* m_totals = nullptr;
    QWidget* m_tableSlot;
    CallHistoryTable* m_table = nullptr;
    TableNumberMenu m_numberMenu;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_viewSubscription;
    state::ProviderSubscription m_history;
    state::ProviderSubscription m_totalsSubscription;
};

}  // namespace zelmo
