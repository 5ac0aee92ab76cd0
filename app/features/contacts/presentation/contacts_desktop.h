#pragma once

#include "features/contacts/domain/contact.h"
#include "features/contacts/domain/contact_filter.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class ContactDetailDialog;
class ContactDetailPanel;
class ContactsFilterBar;
class ContactsTable;
class PlainLabel;

// The contacts page from 600 pixels on: header, filter bar and the contacts card; with `detailColumn`
// (from 1200) the table is compact and a 400-pixel column beside it shows the selected contact.
// Without that column the selected contact's detail opens in a dialog over the page.
class ContactsDesktop : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDetailWidth = 400;

    ContactsDesktop(state::ProviderContainer& container, routing::Router& router, bool detailColumn,
                    QWidget* parent = nullptr);

    bool hasDetailColumn() const { return m_detailColumn != nullptr; }
    ContactsFilterBar* filterBar() const { return m_filters; }
    ContactsTable* table() const { return m_table; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* refreshButton() const { return m_refreshButton; }
    // The card's count of loaded contacts; empty while loading or after a failure.
    QString countText() const;
    // What the contacts card shows now: the table, or one of the states standing in for it.
    QWidget* cardContent() const;
    // The panel of the detail column, when a contact is selected there.
    ContactDetailPanel* detailPanel() const { return m_panel; }

    QCoro::Task<> addContact();
    QCoro::Task<> editContact(Contact contact);

private:
    QWidget* buildCard();
    void present(const state::AsyncValue<std::vector<Contact>>& contacts);
    void showSelected(const std::optional<QString>& contactId);
    void openDetailDialog(const QString& contactId);
    void reload();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QPushButton* m_addButton;
    QPushButton* m_refreshButton;
    ContactsFilterBar* m_filters;
    PlainLabel* m_count;
    QStackedWidget* m_cardPages;
    QWidget* m_loading;
    QWidget* m_empty;
    QWidget* m_error = nullptr;
    ContactsTable* m_table;
    QWidget* m_detailColumn = nullptr;
    QVBoxLayout* m_detailLayout = nullptr;
    QWidget* m_detailContent = nullptr;
    ContactDetailPanel* m_panel = nullptr;
    QPointer<ContactDetailDialog> m_dialog;
    // The filter the rows on screen answer.
    std::optional<ContactFilter> m_rowsFilter;
    state::ProviderSubscription m_contacts;
    state::ProviderSubscription m_selected;
};

}  // namespace zelmo
