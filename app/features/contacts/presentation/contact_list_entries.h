#pragma once

#include "features/contacts/domain/contact.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// One line of the phone layout's contact list: a letter heading, or a contact under it.
struct ContactListEntry {
    std::optional<QString> heading;  // the letter ("A" … "Z", or "#") when this line is a heading
    int contact = -1;                // otherwise the contact's position in the list given to build()

    bool operator==(const ContactListEntry&) const = default;
};

// The phone layout's list: the contacts that match a search, A to Z by display name, with a letter
// heading before each run of names that share an initial.
class ContactListEntries {
public:
    ContactListEntries() = delete;

    static std::vector<ContactListEntry> build(const std::vector<Contact>& contacts, const QString& search);
    // Whether a contact matches the trimmed, lower-cased search.
    static bool matches(const Contact& contact, const QString& query);
    // The heading a display name falls under: its first letter upper-cased, or "#" for anything that
    // does not start with a letter from A to Z.
    static QString initialOf(const QString& displayName);
    // The avatar colour of a display name: one of five, the same for the same name on every run.
    static QColor avatarColor(const QString& displayName);
};

}  // namespace zelmo
