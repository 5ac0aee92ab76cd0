#pragma once

#include "features/contacts/domain/contact.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace zelmo {

// How other features hand a phone number to the contacts: the contact form with the number in it, and
// the choice of an existing contact to add it to.
class ContactOpener {
public:
    virtual ~ContactOpener() = default;

    // Opens the contact form over `context`'s window for `existing`, or for a new contact when none,
    // with `number` among its phone numbers. True after a save, false after "Cancel" or closing.
    virtual QCoro::Task<bool> openForm(QWidget* context, std::optional<Contact> existing, QString number) const = 0;
    // Offers `contacts` over `parent` to choose one from; none after "Cancel".
    virtual QCoro::Task<std::optional<Contact>> pick(std::vector<Contact> contacts, QWidget* parent) const = 0;
};

}  // namespace zelmo
