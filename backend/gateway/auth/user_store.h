#pragma once

#include "db/pg_connection.h"

#include <base/json.h>

#include <QString>

#include <optional>

namespace zelmo::gateway {

// Accounts, sessions and refresh tokens in the auth schema. Runs as service_role.
class UserStore {
public:
    enum class RefreshOutcome { Rotated, NotFound, AlreadyUsed, Inactive };

    struct Rotation {
        RefreshOutcome outcome = RefreshOutcome::NotFound;
        QString userId;
        QString sessionId;
        QByteArray refreshToken;
    };

    explicit UserStore(PgConnection& connection) : m_connection(connection) {}

    // The user id when e-mail and password match (bcrypt check in the database), else nothing. Unknown
    // e-mails cost the same hash work as known ones.
    std::optional<QString> checkPassword(const QString& email, const QString& password);
    bool isConfirmed(const QString& userId);
    // False when the user's profile is deactivated or deleted (an account without a profile is not).
    bool isActive(const QString& userId);
    // Opens a session and returns {sessionId, refreshToken}.
    std::pair<QString, QByteArray> openSession(const QString& userId);
    // Single-use rotation: the presented token is spent; presenting a spent one revokes its session, and
    // so does presenting one of a deactivated account.
    Rotation rotate(const QByteArray& refreshToken);
    bool sessionExists(const QString& sessionId);
    void closeSessions(const QString& userId, const QString& sessionId, const QString& scope);
    void setPassword(const QString& userId, const QString& password);
    void mergeUserData(const QString& userId, const Json& data);
    std::optional<QString> userIdByEmail(const QString& email);
    Json userPayload(const QString& userId);

private:
    QByteArray issueRefreshToken(const QString& sessionId);

    PgConnection& m_connection;
};

}  // namespace zelmo::gateway
