#pragma once

#include "features/softphone/domain/due_callback.h"

#include "shared/widgets/shown_result.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class ReloadFailureLine;

// The pending callbacks of the floor, the most overdue first: the first six, or all of them on
// "Show all", with how each stands in time, a one-tap call and "Mark done". Takes no space when
// there are none or they could not be read; a reload that fails while callbacks are shown keeps
// them under a thin line saying so with "Retry".
class DueCallbacksCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownRows = 6;

    DueCallbacksCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

private:
    void showCallbacks(const std::vector<DueCallback>& callbacks);
    void followReloadFailure();
    void replaceContent(QWidget* content);
    QWidget* row(const DueCallback& callback);
    QCoro::Task<> markDone(QString id);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QWidget* m_content = nullptr;
    // The failure line of the callbacks shown; none while none are.
    ReloadFailureLine* m_failureLine = nullptr;
    ShownResult<std::vector<DueCallback>> m_shown;
    // The callbacks drawn, for "Show all" and "Show fewer".
    std::vector<DueCallback> m_drawn;
    bool m_showAll = false;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
