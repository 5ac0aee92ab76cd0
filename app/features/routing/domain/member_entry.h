#pragma once

#include <QString>

namespace zelmo {

// One member to be written into a ring group; priority 1 rings first.
struct MemberEntry {
    int priority = 1;
    QString userId;

    bool operator==(const MemberEntry&) const = default;
};

}  // namespace zelmo
