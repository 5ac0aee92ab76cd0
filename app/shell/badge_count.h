#pragma once

#include <QString>

namespace zelmo {

// How a count is written on a badge.
class BadgeCount {
public:
    BadgeCount() = delete;

    // The count itself up to 99, "99+" from 100 on.
    static QString label(int count);
};

}  // namespace zelmo
