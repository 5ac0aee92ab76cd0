/*
 * Turns a contact list and a search text into the lines to show: build() filters with matches(),
 * sorts what is left by lower-cased display name and puts a heading wherever initialOf() changes.
 * Entries refer to contacts by position, so they fit only the list they were built from, in the
 * same order.
 */
#include "features/contacts/presentation/contact_list_entries.h"

#include "core/theme/theme_colors.h"

#include <algorithm>

namespace zelmo {
namespace {

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

bool ContactListEntries::matches(const Contact& contact, const QString& query) {
    if (query.isEmpty()) {
        return true;
    }
    // Only the contact's text is lower-cased here, so a query with capitals would never match;
    // build() passes it trimmed and lowered.
    const auto holds = [&query](const QString& text) { return text.toLower().contains(query); };
    if (holds(contact.displayName()) || holds(contact.company.value_or(QString())) ||
        holds(contact.email.value_or(QString()))) {
        return true;
    }
    const auto phones = contact.phones();
    return std::any_of(phones.begin(), phones.end(), [&holds](const auto& phone) { return holds(phone.number); });
}

QString ContactListEntries::initialOf(const QString& displayName) {
    const QString name = displayName.trimmed();
    // The test is for ASCII letters only, so "Élodie" falls under "#" just as a digit does.
    if (name.isEmpty() || !isAsciiLetter(name.front())) {
        return QStringLiteral("#");
    }
    return QString(name.front().toUpper());
}

QColor ContactListEntries::avatarColor(const QString& displayName) {
    return ThemeColors::avatar(displayName, ThemeColors::Avatars::Contacts);
}

std::vector<ContactListEntry> ContactListEntries::build(const std::vector<Contact>& contacts, const QString& search) {
    const QString query = search.trimmed().toLower();
    std::vector<std::pair<QString, int>> shown;  // lower-cased display name, position
    for (int n = 0; n < int(contacts.size()); ++n) {
        if (matches(contacts[std::size_t(n)], query)) {
            shown.emplace_back(contacts[std::size_t(n)].displayName().toLower(), n);
        }
    }
    // By character code; equal names keep the list's order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0; });
    std::vector<ContactListEntry> entries;
    std::optional<QString> previous;
    // One pass is enough because the names are sorted. Digits sort before the letters and accented
    // letters after them, so "1st Taxi", "Anna", "Élodie" give the headings "#", "A" and "#"
    // again.
    for (const auto& [name, position] : shown) {
        const QString initial = initialOf(contacts[std::size_t(position)].displayName());
        if (initial != previous) {
            entries.push_back({initial, -1});
            previous = initial;
        }
        entries.push_back({std::nullopt, position});
    }
    return entries;
}

}  // namespace zelmo
