/*
 * Declares the read-only subscription page, which redraws its body from each state the
 * subscription provider reports; the router is accepted but not stored.
 */
#pragma once

#include "base/json.h"
#include "state/async_value.h"
#include "state/provider_container.h"

#include <QWidget>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class MembershipPage;

// The member's subscription: the plan, its status, price and billing dates.
class MemberSubscriptionScreen : public QWidget {
    Q_OBJECT
public:
    MemberSubscriptionScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    MembershipPage* page() const { return m_page; }

private:
    void show(const state::AsyncValue<Json>& subscription);

    // Held by reference, so the container must outlive the screen.
    state::ProviderContainer& m_container;
    MembershipPage* m_page;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
