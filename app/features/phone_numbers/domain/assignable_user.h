#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo {

// An active profile a number can be assigned to.
struct AssignableUser {
    QString id;
    QString name;  // "" when the profile has none
    QString role;  // the role's wire value, "agent" when none

    static AssignableUser fromMap(const Json& map);

    bool operator==(const AssignableUser&) const = default;
};

}  // namespace zelmo
