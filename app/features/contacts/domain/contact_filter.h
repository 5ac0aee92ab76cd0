#pragma once

#include "features/contacts/domain/contact_status.h"

#include <QString>

#include <optional>

namespace zelmo {

// What the contacts list is narrowed to: a search text, a status and a tag. The default filter
// (empty search, no status, no tag) keeps every contact.
struct ContactFilter {
    // What copyWith changes: an absent search, status or tag keeps the current one; a clear flag
    // drops the status or the tag whatever is given for it.
    struct Changes {
        std::optional<QString> search{};
        std::optional<ContactStatus> status{};
        std::optional<QString> tag{};
        bool clearStatus = false;
        bool clearTag = false;
    };

    QString search{};
    std::optional<ContactStatus> status{};
    std::optional<QString> tag{};

    ContactFilter copyWith(const Changes& changes) const;

    bool operator==(const ContactFilter&) const = default;
};

}  // namespace zelmo
