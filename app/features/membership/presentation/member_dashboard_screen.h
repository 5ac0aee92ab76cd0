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

// The member's home page: the plan, the subscription's status, what the member owes, and what they
// have paid that waits for its review.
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
    // The bills not settled whose proof of payment waits for its review, in the order of `bills`.
    static std::vector<const Json*> billsAwaitingReview(const Json& bills);
    // What "Awaiting review" says of them: "None", or their sum and which they are ("PHP 1,998.00 (B-3)").
    static QString awaitingReviewText(const std::vector<const Json*>& awaiting);

private:
    void refresh();

    state::ProviderContainer& m_container;
    MembershipPage* m_page;
    state::ProviderSubscription m_subscription;
    state::ProviderSubscription m_bills;
};

}  // namespace zelmo
