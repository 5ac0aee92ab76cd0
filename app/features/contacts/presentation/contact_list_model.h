#pragma once

#include "features/contacts/domain/contact.h"
#include "features/contacts/presentation/contact_list_entries.h"

#include <QAbstractListModel>

#include <vector>

namespace zelmo {

// A list of contacts as a model: letter headings and contacts, and, when asked for, a last empty line
// that keeps room below the final contact for a floating button.
class ContactListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kBottomRoom = 90;

    explicit ContactListModel(bool roomBelow, QObject* parent = nullptr);

    void setList(std::vector<Contact> contacts, std::vector<ContactListEntry> entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The entry of a row; none for the room at the end.
    const ContactListEntry* entry(int row) const;
    // The contact of a row, or none for a heading and the room at the end.
    const Contact* contact(int row) const;
    int entryCount() const { return int(m_entries.size()); }

private:
    bool m_roomBelow;
    std::vector<Contact> m_contacts;
    std::vector<ContactListEntry> m_entries;
};

}  // namespace zelmo
