#pragma once

#include "features/contacts/domain/contact.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class ContactDetail;

// One contact by id, as it loads: a placeholder, the failure with "Try again", "Contact not found"
// when it is gone, or the contact's detail.
class ContactDetailPanel : public QWidget {
    Q_OBJECT
public:
    ContactDetailPanel(state::ProviderContainer& container, routing::Router& router, const QString& contactId,
                       QWidget* parent = nullptr);

    const QString& contactId() const { return m_contactId; }
    // The detail of the loaded contact; none while loading, after a failure or when it is gone.
    ContactDetail* detail() const { return m_detail; }

signals:
    // The detail's "Close" was pressed (the selection is cleared already).
    void closed();

private:
    void present(const state::AsyncValue<std::optional<Contact>>& contact);
    void showOnly(QWidget* content);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QString m_contactId;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    ContactDetail* m_detail = nullptr;
    state::ProviderSubscription m_contact;
};

}  // namespace zelmo
