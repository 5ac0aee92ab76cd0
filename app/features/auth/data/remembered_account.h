#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// An account that signed in on this machine with "Remember Me" ticked. Its password is kept apart,
// in the secure store.
struct RememberedAccount {
    QString email;
    QString fullName;
    QString role;  // the role's label
    QDateTime lastLogin;

    // None unless `json` is an object with a text "email"; a missing or unreadable "last_login" reads
    // as the epoch.
    static std::optional<RememberedAccount> fromJson(const Json& json);
    // "last_login" as local time without a zone suffix.
    Json toJson() const;
};

}  // namespace zelmo
