#pragma once

#include "base/json.h"
#include "state/async_value.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

class QPushButton;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class FormScaffoldDialog;
class MembershipPage;

// The member's own leads, which no one else can read: listing, adding and deleting them.
class MemberPrivateLeadsScreen : public QWidget {
    Q_OBJECT
public:
    MemberPrivateLeadsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    MembershipPage* page() const { return m_page; }
    QPushButton* addButton() const { return m_add; }
    // The add dialog while it is open.
    FormScaffoldDialog* addDialog() const { return m_dialog; }

    // Asks for a name, a phone number and an e-mail; saves only with a name, a dialable number and an
    // e-mail that is blank or an address.
    QCoro::Task<> _add();
    // Asks first; `title` names the lead in the question.
    QCoro::Task<> deleteLead(QString leadId, QString title);

private:
    void show(const state::AsyncValue<Json>& leads);
    QWidget* list(const Json& leads);

    state::ProviderContainer& m_container;
    MembershipPage* m_page;
    QPushButton* m_add;
    FormScaffoldDialog* m_dialog = nullptr;
    state::ProviderSubscription m_leads;
};

}  // namespace zelmo
