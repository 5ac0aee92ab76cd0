/*
 * Keeps the contacts together with the entries that point into them and serves both by row number.
 * setList() replaces the two as a pair, because an entry without a heading must hold a position in
 * the contacts passed with it.
 */
#include "features/contacts/presentation/contact_list_model.h"

namespace zelmo {

ContactListModel::ContactListModel(bool roomBelow, QObject* parent) : QAbstractListModel(parent), m_roomBelow(roomBelow) {}

void ContactListModel::setList(std::vector<Contact> contacts, std::vector<ContactListEntry> entries) {
    // The reset makes views drop their indexes; pointers taken earlier from entry() or contact()
    // must not be used after it.
    beginResetModel();
    m_contacts = std::move(contacts);
    m_entries = std::move(entries);
    endResetModel();
}

int ContactListModel::rowCount(const QModelIndex& parent) const {
    // An empty list has no rows at all, not even the room at the end; three entries with room
    // below make four rows.
    return parent.isValid() || m_entries.empty() ? 0 : int(m_entries.size()) + (m_roomBelow ? 1 : 0);
}

const ContactListEntry* ContactListModel::entry(int row) const {
    return row >= 0 && row < int(m_entries.size()) ? &m_entries[std::size_t(row)] : nullptr;
}

const Contact* ContactListModel::contact(int row) const {
    const ContactListEntry* line = entry(row);
    return line && !line->heading ? &m_contacts[std::size_t(line->contact)] : nullptr;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    if (const ContactListEntry* line = entry(index.row()); line && line->heading) {
        return *line->heading;
    }
    const Contact* person = contact(index.row());
    return person ? QVariant(person->displayName()) : QVariant();
}

}  // namespace zelmo
