#pragma once

#include "base/json.h"
#include "state/provider_container.h"

#include <QWidget>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class MembershipPage;

// The member's home page: the plan, the subscription's status and the bill that is due.
class MemberDashboardScreen : public QWidget {
    Q_OBJECT
public:
    MemberDashboardScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    MembershipPage* page() const { return m_page; }

    // The bill to pay: the first of `bills` (newest first) that is neither paid nor cancelled; none
    // when all are settled.
    static const Json* currentBill(const Json& bills);

private:
    void refresh();

    state::ProviderContainer& m_container;
    MembershipPage* m_page;
    state::ProviderSubscription m_subscription;
    state::ProviderSubscription m_bills;
};

}  // namespace zelmo
