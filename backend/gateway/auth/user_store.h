#pragma once

#include "db/pg_connection.h"

#include <base/json.h>

#include <QString>

#include <optional>

namespace zelmo::gateway {

class Transaction;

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
    // How long a spent refresh token may be presented again: two refreshes sent at once, or one sent
    // again after its reply was lost, are both answered.
    static constexpr int kReuseIntervalSeconds = 10;

    // Single-use rotation: the presented token is spent, and its successor is the HMAC of it under
    // `successorKey`, so that it can be found again without keeping it. A token spent within the reuse
    // interval is answered with the session's live token (its successor's, or theirs); presented later
    // it revokes its session, and so does presenting one of a deactivated account.
    Rotation rotate(const QByteArray& refreshToken, const QByteArray& successorKey);
    bool sessionExists(const QString& sessionId);
    void closeSessions(const QString& userId, const QString& sessionId, const QString& scope);
    void setPassword(const QString& userId, const QString& password);
    void mergeUserData(const QString& userId, const Json& data);
    std::optional<QString> userIdByEmail(const QString& email);
    Json userPayload(const QString& userId);

private:
    QByteArray issueRefreshToken(const QString& sessionId);
    void keepRefreshToken(const QByteArray& token, const QString& sessionId);
    // The live token of a session that followed `spent`, when it is among its successors.
    std::optional<QByteArray> liveSuccessor(Transaction& tx, QByteArray spent, const QByteArray& key, const QString& sessionId);

    PgConnection& m_connection;
};

}  // namespace zelmo::gateway
