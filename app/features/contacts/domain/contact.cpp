#include "features/contacts/domain/contact.h"

namespace zelmo {

QString Contact::displayName() const {
    const QString name = fullName.trimmed();
    if (!name.isEmpty()) {
        return name;
    }
    return phonePrimary.value_or(QStringLiteral("Unnamed"));
}

std::vector<Contact::Phone> Contact::phones() const {
    std::vector<Phone> phones;
    for (const auto& [label, number] : {std::pair{QStringLiteral("Primary"), phonePrimary},
                                        std::pair{QStringLiteral("Mobile"), phoneMobile},
                                        std::pair{QStringLiteral("Alternate"), phoneAlt}}) {
        if (number && !number->trimmed().isEmpty()) {
            phones.push_back({label, *number});
        }
    }
    return phones;
}

}  // namespace zelmo
