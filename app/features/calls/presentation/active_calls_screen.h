#pragma once

#include "features/auth/application/signed_in_user.h"
#include "features/calls/domain/call_log.h"
#include "features/calls/domain/call_stats.h"

#include "base/timer.h"
#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class ActiveCallsBoard;
class Clock;
class EmptyState;
class StatCardRow;
class TableSkeleton;

// "/active-calls": the supervisors' live board of every call in progress that the backend lets the
// viewer read, with today's totals; each card's clock moves every second, and supervisors can end a
// call. The live call list is only the cue to load the calls with their names again.
class ActiveCallsScreen : public QWidget {
    Q_OBJECT
public:
    ActiveCallsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    ActiveCallsBoard* board() const { return m_board; }
    StatCardRow* totals() const { return m_totals; }
    QStackedWidget* pages() const { return m_pages; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool canEnd() const;
    void present(const state::AsyncValue<std::vector<CallLog>>& calls);
    void showTotals();
    void reload();

    state::ProviderContainer& m_container;
    Clock& m_clock;
    std::optional<SignedInUser> m_profile;
    std::vector<CallLog> m_calls;
    std::optional<CallStats> m_today;
    bool m_loaded = false;
    QWidget* m_totalsSlot;
    StatCardRow* m_totals = nullptr;
    QStringList m_totalsShown;
    QStackedWidget* m_pages;
    TableSkeleton* m_skeleton;
    EmptyState* m_empty;
    QWidget* m_errorSlot;
    QPointer<EmptyState> m_error;
    ActiveCallsBoard* m_board;
    QWidget* m_boardPage;
    std::unique_ptr<Timer> m_ticker;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_details;
    state::ProviderSubscription m_stats;
};

}  // namespace zelmo
