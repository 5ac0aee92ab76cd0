/*
 * Shows a fixed set of contacts, narrowed by a search box that belongs to this widget alone. Every
 * change of the text runs rebuild, which makes the list's entries anew from the full set and
 * chooses between the list and the empty state. The contacts never change after construction; new
 * data needs a new widget.
 */
#include "features/contacts/presentation/mobile_contact_list.h"

#include "core/theme/style_role.h"
#include "features/contacts/presentation/contact_list_delegate.h"
#include "features/contacts/presentation/contact_list_entries.h"
#include "features/contacts/presentation/contact_list_model.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelmo {

// The vector is taken by value and moved into m_contacts. That member is declared before m_count,
// so the count is read from the filled member. It is the total, and a search does not change it.
MobileContactList::MobileContactList(std::vector<Contact> contacts, QWidget* parent)
    : QWidget(parent),
      m_contacts(std::move(contacts)),
      m_count(new PlainLabel(QString::number(m_contacts.size()) + QStringLiteral(" contacts"), this)),
      m_search(new TextField({.label = std::nullopt,
                              .hint = QStringLiteral("Search"),
                              .leadingIcon = MaterialIcons::icon(u"search"),
                              .hidden = false,
                              .check = {}})),
      m_pages(new QStackedWidget(this)),
      m_list(new QListView),
      m_model(new ContactListModel(true, this)),
      m_empty(new EmptyState(MaterialIcons::icon(u"contacts"), QStringLiteral("No contacts"),
                             QStringLiteral("Add a contact to get started."))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(6);
    auto* title = new PlainLabel(QStringLiteral("Contacts"), this);
    title->setFont(Typography::headline());
    title->setContentsMargins(16, 0, 16, 0);
    m_count->setContentsMargins(16, 0, 16, 0);
    Typography::setMuted(m_count);
    column->addWidget(title);
    column->addWidget(m_count);

    // Rounder than the form fields: the list's own search, not a form.
    m_search->input()->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 20px; }"));
    auto* searchRow = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 8, 16, 8);
    searchLayout->addWidget(m_search);
    column->addWidget(searchRow);

    m_list->setModel(m_model);
    // A view does not take ownership of its delegate or its model, so the delegate gets the list
    // as parent and the model gets this widget.
    m_list->setItemDelegate(new ContactListDelegate(*m_model, ContactListDelegate::Subtitle::company, m_list));
    // Letter headings and contacts share the list, so one row's height cannot be assumed for the
    // others.
    m_list->setUniformItemSizes(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StyleRoles::apply(m_list, StyleRole::BareList);
    m_pages->addWidget(m_list);
    m_pages->addWidget(m_empty);
    column->addWidget(m_pages, 1);

    // textChanged also fires when code sets the text, so the list follows the box either way.
    connect(m_search->input(), &QLineEdit::textChanged, this, &MobileContactList::rebuild);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        // A row for which the model gives no contact is null here, and a tap on it does nothing.
        if (const Contact* contact = m_model->contact(index.row())) {
            emit contactTapped(*contact);
        }
    });
    // Fills the model and picks the first page, since no text change has happened yet.
    rebuild();
}

QLineEdit* MobileContactList::searchBox() const { return m_search->input(); }

QString MobileContactList::countText() const { return m_count->text(); }

bool MobileContactList::showsEmpty() const { return m_pages->currentWidget() == m_empty; }

// The page is chosen before the entries are moved into the model, as they cannot be relied on
// afterwards. No entries means the empty state, whether there are no contacts at all or none that
// match the search.
void MobileContactList::rebuild() {
    std::vector<ContactListEntry> entries = ContactListEntries::build(m_contacts, m_search->text());
    m_pages->setCurrentWidget(entries.empty() ? m_empty : static_cast<QWidget*>(m_list));
    m_model->setList(m_contacts, std::move(entries));
}

}  // namespace zelmo
