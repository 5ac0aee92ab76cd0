/*
 * Adds contact suggestions to a text field. setContacts keeps the list and builds one model item
 * for each contact; the completer searches those items while the user types, and a pick is traced
 * back to its contact by a row number stored in the item, then announced through contactPicked.
 */
#include "features/booking/presentation/booking_form_name_field.h"

#include "shared/widgets/person_name_tidying.h"

#include <QAbstractProxyModel>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>

namespace zelmo {
namespace {

// The name alone, which typing is matched against and which a pick puts into the field.
constexpr int kNameRole = Qt::UserRole + 1;
// The contact's index in m_contacts. The completer hands out indexes of its filtered list, whose
// row numbers count matches, so the original position has to travel with the item.
constexpr int kRowRole = Qt::UserRole + 2;

}  // namespace

BookingFormNameField::BookingFormNameField(QWidget* parent)
    : TextField({.label = QStringLiteral("Name *"), .hint = QStringLiteral("Type a name, or pick a contact"),
                 .leadingIcon = QIcon(), .hidden = false, .check = {}},
                parent),
      m_model(new QStandardItemModel(this)),
      m_completer(new QCompleter(m_model, this)) {
    m_completer->setCompletionRole(kNameRole);
    // Matches anywhere in the name, so "hal" finds "Corwin Halvey".
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setMaxVisibleItems(8);
    input()->setCompleter(m_completer);
    PersonNameTidying::attach(this);
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        const int row = index.data(kRowRole).toInt();
        if (row >= 0 && row < int(m_contacts.size())) {
            // The signal carries a reference into m_contacts, which holds only until the next
            // setContacts.
            emit contactPicked(m_contacts[std::size_t(row)]);
        }
    });
}

void BookingFormNameField::setContacts(std::vector<Contact> contacts) {
    m_contacts = std::move(contacts);
    m_model->clear();
    for (int row = 0; row < int(m_contacts.size()); ++row) {
        const Contact& contact = m_contacts[std::size_t(row)];
        const QString company = contact.company.value_or(QString());
        auto* item = new QStandardItem(company.isEmpty() ? contact.fullName
                                                         : contact.fullName + QStringLiteral("  --  ") + company);
        // The popup shows the item's text with the company, while this role keeps the company out
        // of matching and out of the field.
        item->setData(contact.fullName, kNameRole);
        item->setData(row, kRowRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
}

}  // namespace zelmo
