#pragma once

#include "features/contacts/domain/contact.h"
#include "features/contacts/presentation/contact_detail_dialog.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class MobileContactList;

// The contacts page below 600 pixels: the picker's contacts (the filter bar's filter does not apply)
// as a list with its own search, a round add button, and each contact opening in a full-window dialog.
class MobileContacts : public QWidget {
    Q_OBJECT
public:
    MobileContacts(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // The list once loaded; none while loading or after a failure.
    MobileContactList* list() const { return m_list; }
    QAbstractButton* addButton() const { return m_add; }
    ContactDetailDialog* openDialog() const { return m_dialog; }

    void openContact(const Contact& contact);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void present(const state::AsyncValue<std::vector<Contact>>& contacts);
    void showOnly(QWidget* content);
    QCoro::Task<> add();
    void placeAddButton();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    MobileContactList* m_list = nullptr;
    QAbstractButton* m_add;
    QPointer<ContactDetailDialog> m_dialog;
    state::ProviderSubscription m_contacts;
};

}  // namespace zelmo
