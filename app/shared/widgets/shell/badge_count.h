#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo {

// The unread-messages badge count, read from the rows of its live table stream, and how a count is
// written on a badge.
class BadgeCount {
public:
    BadgeCount() = delete;

    // The sum of "unread_count" over all threads; a missing or empty count adds nothing and a
    // fractional one counts by its whole part.
    static int unreadMessages(const Json& rows);
    // The count itself up to 99, "99+" from 100 on.
    static QString label(int count);
};

}  // namespace zelmo
