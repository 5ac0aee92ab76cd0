#pragma once

#include "users/user_admin_store.h"

#include <base/json.h>

#include <QString>

namespace zelmo::gateway {

// Reads the fields of a user-admin request body. A missing or malformed field is a 400
// FunctionFailure with the sentence people read.
class UserAdminBody {
public:
    explicit UserAdminBody(const Json& body) : m_body(body) {}

    QString action() const;
    // A user id in UUID form.
    QString userId() const;
    bool isActive() const;
    // Name, e-mail, role, extension (none when blank) and active flag, trimmed and checked.
    AccountDetails account() const;
    // At least 8 characters as typed; bcrypt reads no more than 72 bytes, so longer ones are refused.
    QString password() const;

private:
    QString text(const char* key) const;

    const Json& m_body;
};

}  // namespace zelmo::gateway
