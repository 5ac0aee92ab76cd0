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

// The payments the member has sent, newest first: which bill, how much, the reference, when, and what
// the review made of it (with a rejection's reason). The bills themselves are on "My Bills".
class MemberPaymentHistoryScreen : public QWidget {
    Q_OBJECT
public:
    MemberPaymentHistoryScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    MembershipPage* page() const { return m_page; }

private:
    void show(const state::AsyncValue<Json>& payments);
    static QWidget* list(const Json& payments);

    state::ProviderContainer& m_container;
    MembershipPage* m_page;
    state::ProviderSubscription m_payments;
};

}  // namespace zelmo
