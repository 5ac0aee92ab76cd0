#pragma once

#include "features/contacts/domain/contact.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>
#include <vector>

class QListView;

namespace zelmo {

class ContactListModel;

// "Save to existing contact": the given contacts in their order, each with its avatar, name and
// primary number; a tap chooses one, "Cancel" none.
class ContactPickerDialog : public QDialog {
    Q_OBJECT
public:
    ContactPickerDialog(std::vector<Contact> contacts, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    const std::optional<Contact>& chosen() const { return m_chosen; }

    static QCoro::Task<std::optional<Contact>> pick(std::vector<Contact> contacts, QWidget* parent);

private:
    QListView* m_list;
    ContactListModel* m_model;
    std::optional<Contact> m_chosen;
};

}  // namespace zelmo
