#pragma once

#include "base/json.h"
#include "state/provider_container.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class MembershipPage;

// The member's home page: the plan, the subscription's status, and what the member owes.
class MemberDashboardScreen : public QWidget {
    Q_OBJECT
public:
    MemberDashboardScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    MembershipPage* page() const { return m_page; }

    // The bills still to pay, in the order of `bills`: neither paid nor cancelled, and with no proof of
    // payment waiting for review. "Amount due" is their sum.
    static std::vector<const Json*> billsDue(const Json& bills);
    // What "Current bill" says of them: "None", the one bill's number, or how many they are ("2 bills").
    static QString billsDueText(const std::vector<const Json*>& due);

private:
    void refresh();

    state::ProviderContainer& m_container;
    MembershipPage* m_page;
    state::ProviderSubscription m_subscription;
    state::ProviderSubscription m_bills;
};

}  // namespace zelmo
