#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// One user in a ring group; priority 1 rings first in a group that rings in order.
struct RingGroupMember {
    QString id;
    QString userId;
    int priority = 1;
    std::optional<QString> fullName;

    static RingGroupMember fromMap(const Json& row);

    bool operator==(const RingGroupMember&) const = default;
};

}  // namespace zelmo
