#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo {

// Someone a payroll item can be for: an active profile, its role kept as the stored wire text.
struct PayableUser {
    QString id;
    QString name;
    QString role;

    static PayableUser fromMap(const Json& row);
    // Lets a provider tell a reload that changed nothing from one that did.
    bool operator==(const PayableUser&) const = default;
};

}  // namespace zelmo
