#pragma once

#include "features/contacts/domain/contact.h"
#include "shared/widgets/text_field.h"

#include <vector>

class QCompleter;
class QStandardItemModel;

namespace zelmo {

// The client's name: typed freely, or picked from the contacts that the drop-down under the field
// offers as the text is typed (each shows its name and, when it has one, its company).
class BookingFormNameField : public TextField {
    Q_OBJECT
public:
    explicit BookingFormNameField(QWidget* parent = nullptr);

    void setContacts(std::vector<Contact> contacts);
    QCompleter* completer() const { return m_completer; }

signals:
    void contactPicked(const Contact& contact);

private:
    std::vector<Contact> m_contacts;
    QStandardItemModel* m_model;
    QCompleter* m_completer;
};

}  // namespace zelmo
