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

// The pending callbacks of the floor: the first six with how each stands in time, a one-tap call and
// "Mark done". Takes no space when there are none or they could not be read.
class DueCallbacksCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownRows = 6;

    DueCallbacksCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

private:
    void showCallbacks(const std::vector<DueCallback>& callbacks);
    void replaceContent(QWidget* content);
    QWidget* row(const DueCallback& callback);
    QCoro::Task<> markDone(QString id);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QWidget* m_content = nullptr;
    ShownResult<std::vector<DueCallback>> m_shown;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
