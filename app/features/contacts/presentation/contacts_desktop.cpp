/*
 * Lays out the contacts page and keeps it in step with two providers. present() follows the
 * contact list and picks the page shown in the card; showSelected() follows the chosen id, marks
 * its row and then fills the detail column or opens a dialog. A click in the table only sets
 * selectedContactProvider and the page reacts to that, so another writer of the provider has the
 * same effect. The refresh button and the retry on the error page both go through reload().
 */
#include "features/contacts/presentation/contacts_desktop.h"

#include "core/errors/app_failure.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contacts_providers.h"
#include "features/contacts/presentation/contact_detail_dialog.h"
#include "features/contacts/presentation/contact_detail_panel.h"
#include "features/contacts/presentation/contact_form_dialog.h"
#include "features/contacts/presentation/contacts_filter_bar.h"
#include "features/contacts/presentation/contacts_table.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kColumnGap = 16;

}  // namespace

// The container and the router are held by reference and must outlive the page. The card's pages
// are created here without a parent and get one in buildCard(), where they are added to the stack.
ContactsDesktop::ContactsDesktop(state::ProviderContainer& container, routing::Router& router, bool detailColumn,
                                 QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_router(router),
      m_addButton(new QPushButton(MaterialIcons::icon(u"person_add", AppColors::onColor()), QStringLiteral("Add contact"))),
      m_refreshButton(new QPushButton(MaterialIcons::icon(u"refresh", AppColors::brand()), QStringLiteral("Refresh"))),
      m_filters(new ContactsFilterBar(container)),
      m_count(new PlainLabel),
      m_cardPages(new QStackedWidget),
      m_loading(new TableSkeleton(8, 5, nullptr, container.read(uiClockProvider))),
      m_empty(new EmptyState(MaterialIcons::icon(u"contacts"), QStringLiteral("No contacts match"),
                             QStringLiteral("Adjust the filters, or add a contact so inbound calls resolve to a name "
                                            "instead of a number."),
                             QStringLiteral("Add contact"), [this] { addContact(); })),
      m_table(new ContactsTable(container, router, detailColumn)) {
    StyleRoles::apply(m_refreshButton, StyleRole::Outlined);
    connect(m_addButton, &QPushButton::clicked, this, [this] { addContact(); });
    connect(m_refreshButton, &QPushButton::clicked, this, &ContactsDesktop::reload);
    auto* header = new PageHeader(QStringLiteral("Contacts"), QStringLiteral("Everyone this account calls and messages"),
                                  {m_addButton, m_refreshButton});

    auto* columns = new QWidget;
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kColumnGap);
    row->addWidget(buildCard(), 1);
    // Without the flag there is no detail column, and showSelected() takes the unset
    // m_detailColumn as the sign to use a dialog.
    if (detailColumn) {
        m_detailColumn = new QWidget;
        m_detailColumn->setFixedWidth(kDetailWidth);
        m_detailLayout = new QVBoxLayout(m_detailColumn);
        m_detailLayout->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_detailColumn);
    }
    columns->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* body = new PageBody({header, m_filters, columns}, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    // The id goes to the provider instead of straight to showSelected(), which is reached through
    // the listener below.
    connect(m_table, &ContactsTable::contactSelected, this,
            [this](const QString& id) { m_container.notifier(selectedContactProvider).set(id); });
    connect(m_table, &ContactsTable::editRequested, this, [this](const Contact& contact) { editContact(contact); });
    // The listeners are attached last because their callbacks use the table, the card's pages and
    // the detail layout made above.
    m_contacts = container.listen(
        contactsProvider, [this](const state::AsyncValue<std::vector<Contact>>& contacts) { present(contacts); }, true);
    m_selected = container.listen(
        selectedContactProvider, [this](const std::optional<QString>& id) { showSelected(id); }, true);
}

// Stacks the three pages that live as long as the card; the error page joins them in present()
// when there is a failure to show.
QWidget* ContactsDesktop::buildCard() {
    // The bars keep the table's edge margins below the card's divider.
    m_loading->layout()->setContentsMargins(16, 16, 16, 0);
    m_count->setFont(Typography::caption());
    Typography::setMuted(m_count);
    m_cardPages->addWidget(m_loading);
    m_cardPages->addWidget(m_empty);
    m_cardPages->addWidget(m_table);
    return new SectionCard(m_cardPages, QMargins(0, 0, 0, 0), QStringLiteral("Contacts"), {m_count}, true);
}

// isVisibleTo(this) asks whether the label would show if the page did, so the answer holds even
// while the page itself is hidden. present() hides the label while loading and after an error,
// which gives an empty string here.
QString ContactsDesktop::countText() const { return m_count->isVisibleTo(this) ? m_count->text() : QString(); }

QWidget* ContactsDesktop::cardContent() const { return m_cardPages->currentWidget(); }

void ContactsDesktop::present(const state::AsyncValue<std::vector<Contact>>& contacts) {
    contacts.when(
        [this, &contacts](const std::vector<Contact>& list) {
            m_count->setText(QString::number(list.size()));
            m_count->show();
            // The table gets the list even when it is empty, so that no old rows remain in it
            // behind the empty page.
            m_table->setContacts(list);
            m_cardPages->setCurrentWidget(list.empty() ? m_empty : static_cast<QWidget*>(m_table));
            // The contacts of another filter or search start at their first row, wherever the previous
            // list was scrolled; a reload of the same filter keeps the place.
            if (!contacts.isRefreshing()) {
                // m_rowsFilter is the filter of the last settled list. The first list only records
                // it; after a list for filter A, one for filter B goes back to the first row, and
                // a second one for B does not. During a refresh it is neither compared nor
                // recorded, so a change of filter is still noticed when the refresh is over.
                const ContactFilter filter = m_container.read(contactFilterProvider);
                if (m_rowsFilter && !(*m_rowsFilter == filter)) {
                    m_table->table()->showFirstRows();
                }
                m_rowsFilter = filter;
            }
        },
        [this](std::exception_ptr error) {
            m_count->hide();
            // Each failure gets a new page with its own message. removeWidget() takes the old page
            // out of the stack without deleting it, hence the deleteLater().
            if (m_error) {
                m_cardPages->removeWidget(m_error);
                m_error->deleteLater();
            }
            m_error = EmptyState::error(AppFailure::from(error).message(), [this] { reload(); });
            m_cardPages->addWidget(m_error);
            m_cardPages->setCurrentWidget(m_error);
        },
        [this] {
            m_count->hide();
            m_cardPages->setCurrentWidget(m_loading);
        });
}

// The row mark is updated in both layouts; what follows depends on whether there is a detail
// column.
void ContactsDesktop::showSelected(const std::optional<QString>& contactId) {
    m_table->setSelected(contactId);
    if (!m_detailColumn) {
        // Only a choice made on the shown page opens it, not one carried over from a wider layout.
        if (contactId && isVisible()) {
            openDetailDialog(*contactId);
        }
        return;
    }
    // The same contact chosen again keeps its panel, and with it whatever state the panel holds.
    if (m_panel && contactId && m_panel->contactId() == *contactId) {
        return;
    }
    if (m_detailContent) {
        // deleteLater() acts only once control is back in the event loop, so the old content is
        // hidden at once; otherwise it would share the column with the new one until then.
        m_detailContent->hide();
        m_detailContent->deleteLater();
    }
    // A panel shown until now is the content just given up. Clearing the pointer keeps the check
    // above from reading a deleted panel when a card without a contact takes its place.
    m_panel = nullptr;
    if (contactId) {
        m_panel = new ContactDetailPanel(m_container, m_router, *contactId);
        m_detailContent = m_panel;
    } else {
        // With no contact chosen the column holds a hint instead of staying blank; m_panel remains
        // null, so the next id builds a panel.
        m_detailContent = new SectionCard(new EmptyState(MaterialIcons::icon(u"badge"), QStringLiteral("Select a contact"),
                                                         QStringLiteral("Their calls, messages and notes appear here as "
                                                                        "one timeline.")),
                                          QMargins(16, 16, 16, 16), QStringLiteral("Detail"), {}, true);
    }
    m_detailLayout->addWidget(m_detailContent);
}

void ContactsDesktop::openDetailDialog(const QString& contactId) {
    // A repeat of the id whose dialog is already there leaves that dialog alone.
    if (m_dialog && m_dialog->panel()->contactId() == contactId) {
        return;
    }
    if (m_dialog) {
        m_dialog->close();
    }
    QString name;
    // The name is looked up in the list as loaded. It stays empty when nothing is loaded or the
    // list does not hold the contact, and the dialog is opened all the same.
    for (const Contact& contact : m_container.read(contactsProvider).valueOrNull().value_or(std::vector<Contact>{})) {
        if (contact.id == contactId) {
            name = contact.displayName();
        }
    }
    m_dialog = new ContactDetailDialog(m_container, m_router, contactId, name, window());
    // The dialog deletes itself once closed, so nothing here has to free it.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closed, the contact is no longer chosen, so that a click on its row opens it again.
    connect(m_dialog, &QDialog::finished, this, [this] { m_container.notifier(selectedContactProvider).set(std::nullopt); });
    m_dialog->open();
}

// Nothing is redrawn here directly; present() shows what the provider reports next.
void ContactsDesktop::reload() { m_container.invalidate(contactsProvider); }

// Opens the form without a contact, for a new one. The form's answer is not used: the page changes
// only when contactsProvider reports something new.
QCoro::Task<> ContactsDesktop::addContact() {
    state::ProviderContainer& container = m_container;
    QCoro::Task<bool> form = ContactFormDialog::show(this, container);
    co_await whileAlive(this, std::move(form));
}

// The contact is taken by value because the coroutine can outlive the signal argument it was
// called with; the copy lives in the coroutine until it is moved into the form.
QCoro::Task<> ContactsDesktop::editContact(Contact contact) {
    state::ProviderContainer& container = m_container;
    QCoro::Task<bool> form = ContactFormDialog::show(this, container, std::move(contact));
    co_await whileAlive(this, std::move(form));
}

}  // namespace zelmo
