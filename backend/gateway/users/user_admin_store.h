#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"
#include "http/http_request.h"

#include <base/json.h>

#include <QString>

#include <optional>

namespace zelmo::gateway {

// The account of a new user, or an account's new details, as the functions checked them.
struct AccountDetails {
    QString fullName;
    QString email;
    QString role;
    std::optional<QString> extension;
    bool isActive = true;
};

// The database side of user administration: the user-admin procedures, each run as the calling super
// admin in its own short transaction that names the caller's address and agent for the audit entry.
// A refusal they raise (not a super admin, no such user, own account, taken e-mail or extension,
// inactive account) is thrown as a FunctionFailure with its sentence.
class UserAdminStore {
public:
    UserAdminStore(PgConnection& connection, const Identity& caller, const HttpRequest& request)
        : m_connection(connection), m_caller(caller), m_request(request) {}

    bool callerIsSuperAdmin();
    // The new user's id.
    QString create(const AccountDetails& account, const QString& password);
    void update(const QString& userId, const AccountDetails& account);
    void setActive(const QString& userId, bool active);
    void resetPassword(const QString& userId, const QString& password);
    void remove(const QString& userId);
    // {"credential_id", "full_name", "email", "connection_id"} of an active account.
    Json sipTarget(const QString& userId);
    // Records the account's credential (null clears it); `auditAction` null writes no audit entry.
    void recordCredential(const QString& userId, const std::optional<QString>& credentialId,
                          const std::optional<QString>& sipUsername, const std::optional<QString>& auditAction);
    // Runs the checks of `action` ("update", "set_active", "delete", ...) on the account without
    // changing it, and gives the softphone credential it holds.
    std::optional<QString> check(const QString& action, const QString& userId, const std::optional<QString>& role,
                                 std::optional<bool> isActive);

private:
    Json run(const QString& sql, const SqlParams& params);

    PgConnection& m_connection;
    const Identity& m_caller;
    const HttpRequest& m_request;
};

}  // namespace zelmo::gateway
