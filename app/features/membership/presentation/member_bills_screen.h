#pragma once

#include "base/json.h"
#include "state/async_value.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class MembershipPage;
class PayBillDialog;

// The member's bills, newest first, and paying one: a GCash reference and a proof sent for review.
class MemberBillsScreen : public QWidget {
    Q_OBJECT
public:
    MemberBillsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    MembershipPage* page() const { return m_page; }
    // The pay dialog while it is open.
    PayBillDialog* payDialog() const { return m_dialog; }

    QCoro::Task<> _submitPayment(Json bill);

private:
    void show(const state::AsyncValue<Json>& bills);
    QWidget* billCard(const Json& bill);

    state::ProviderContainer& m_container;
    MembershipPage* m_page;
    PayBillDialog* m_dialog = nullptr;
    state::ProviderSubscription m_bills;
};

}  // namespace zelmo
