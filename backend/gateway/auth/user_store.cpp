/*
 * Checks passwords and keeps sessions and their refresh tokens in PostgreSQL, with the hashing of
 * passwords left to the database. openSession() creates a session with a random first token; each
 * rotate() then spends the presented token and stores a successor computed from it, so a repeated
 * request can be led to the token that is live now. Only hashes of tokens are stored. Methods that
 * write commit explicitly, and a session and its token are written in one transaction.
 */
#include "auth/user_store.h"

#include "db/transaction.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace zelmo::gateway {
namespace {

QByteArray tokenHash(const QByteArray& token) {
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

// The same token and key give the same successor, which lets liveSuccessor() recompute a chain
// that is stored only as hashes. If the key changes, successors issued under the old one can no
// longer be found, and a repeated refresh then ends its session in rotate().
QByteArray successorOf(const QByteArray& token, const QByteArray& key) {
    return QMessageAuthenticationCode::hash(token, key, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A session's tokens spent one after another within the reuse interval are few; the walk stops here.
constexpr int kLongestSuccession = 16;

// Whether the account of the auth.users row `u` may hold a session: its profile, when it has one, is
// active and not deleted.
QString activeProfile() {
    return QStringLiteral("not exists (select from public.profiles p where p.id = u.id "
                          "and (not p.is_active or p.deleted_at is not null))");
}

}  // namespace

std::optional<QString> UserStore::checkPassword(const QString& email, const QString& password) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString e = params.add(email);
    const QString p = params.add(password);
    // The fallback salt is a fixed, valid bcrypt salt so a missing account costs one hash as well.
    const PgResult result = tx.exec(
        QStringLiteral("select u.id, coalesce(u.encrypted_password = crypt(%2, u.encrypted_password), "
                       "crypt(%2, '$2a$10$abcdefghijklmnopqrstuu') is null) "
                       "from (select 1) one left join auth.users u on u.email = %1 "
                       "and (u.banned_until is null or u.banned_until < now())")
            .arg(e, p),
        params);
    if (result.isNull(0, 0) || !result.boolean(0, 1)) {
        return std::nullopt;
    }
    const QString id = result.text(0, 0);
    SqlParams update;
    tx.exec(QStringLiteral("update auth.users set last_sign_in_at = now() where id = %1").arg(update.add(id)), update);
    tx.commit();
    return id;
}

bool UserStore::isConfirmed(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult result = tx.exec(
        QStringLiteral("select email_confirmed_at is not null from auth.users where id = %1").arg(params.add(userId)), params);
    return result.rows() == 1 && result.boolean(0, 0);
}

bool UserStore::isActive(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    // The id is compared as text, so a string that is no uuid matches no row instead of failing a
    // cast.
    const PgResult result = tx.exec(
        QStringLiteral("select %1 from auth.users u where u.id::text = %2").arg(activeProfile(), params.add(userId)), params);
    return result.rows() == 1 && result.boolean(0, 0);
}

QByteArray UserStore::issueRefreshToken(const QString& sessionId) {
    // The generator fills the buffer as eight 32-bit words, so the size must stay a multiple of 4.
    // 32 bytes become 43 base64url characters without padding, the same length as the HMAC
    // successors.
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                         reinterpret_cast<quint32*>(raw.data() + raw.size()));
    const QByteArray token = raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    keepRefreshToken(token, sessionId);
    return token;
}

void UserStore::keepRefreshToken(const QByteArray& token, const QString& sessionId) {
    SqlParams params;
    const QString h = params.add(QString::fromLatin1(tokenHash(token)));
    const QString s = params.add(sessionId);
    // This runs straight on the connection while the caller's transaction is open on it, so the
    // token row is committed or rolled back together with the caller's other changes.
    m_connection.exec(QStringLiteral("insert into auth.refresh_tokens (token_hash, session_id) values (%1, %2)").arg(h, s),
                      params);
}

std::pair<QString, QByteArray> UserStore::openSession(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const PgResult result = tx.exec(
        QStringLiteral("insert into auth.sessions (user_id) values (%1) returning id").arg(params.add(userId)), params);
    const QString sessionId = result.text(0, 0);
    const QByteArray token = issueRefreshToken(sessionId);
    tx.commit();
    return {sessionId, token};
}

UserStore::Rotation UserStore::rotate(const QByteArray& refreshToken, const QByteArray& successorKey) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString h = params.add(QString::fromLatin1(tokenHash(refreshToken)));
    // The row lock makes two refreshes with one token take turns: under PostgreSQL's default
    // isolation the second waits for the first to commit and then sees the token as spent. The
    // columns are, in order, spent, session, user, account may hold a session, and spent within
    // the reuse interval.
    const PgResult found = tx.exec(
        QStringLiteral("select r.revoked, r.session_id, s.user_id, %2, "
                       "coalesce(r.revoked_at > now() - make_interval(secs => %3), false) "
                       "from auth.refresh_tokens r "
                       "join auth.sessions s on s.id = r.session_id join auth.users u on u.id = s.user_id "
                       "where r.token_hash = %1 for update of r")
            .arg(h, activeProfile())
            .arg(kReuseIntervalSeconds),
        params);
    // An unknown token and one whose session is gone both end here, with the default outcome
    // NotFound.
    if (found.rows() == 0) {
        return {};
    }
    const QString sessionId = found.text(0, 1);
    const QString userId = found.text(0, 2);
    const bool spent = found.boolean(0, 0);
    // A repeated request gets the live token and nothing new is stored. If A was spent for B three
    // seconds ago, A is answered with B, or with C when B has been spent too. When no live
    // successor turns up, control falls through and the session is ended below.
    if (spent && found.boolean(0, 3) && found.boolean(0, 4)) {
        if (const auto live = liveSuccessor(tx, refreshToken, successorKey, sessionId)) {
            tx.commit();
            return {RefreshOutcome::Rotated, userId, sessionId, *live};
        }
    }
    SqlParams sessionParam;
    const QString s = sessionParam.add(sessionId);
    if (spent || !found.boolean(0, 3)) {
        // A spent token presented again after the reuse interval: treat the session as stolen and end it.
        // A deactivated account keeps no session either.
        tx.exec(QStringLiteral("delete from auth.sessions where id = %1").arg(s), sessionParam);
        tx.commit();
        // Being spent is tested first, so a spent token of a deactivated account reports
        // AlreadyUsed, not Inactive.
        return {spent ? RefreshOutcome::AlreadyUsed : RefreshOutcome::Inactive, {}, {}, {}};
    }
    // Spending the old token and storing the next one share a transaction, so a failure between
    // them cannot leave the session without a live token.
    tx.exec(QStringLiteral("update auth.refresh_tokens set revoked = true, revoked_at = now() where token_hash = %1").arg(h), params);
    const QByteArray next = successorOf(refreshToken, successorKey);
    keepRefreshToken(next, sessionId);
    tx.commit();
    return {RefreshOutcome::Rotated, userId, sessionId, next};
}

std::optional<QByteArray> UserStore::liveSuccessor(Transaction& tx, QByteArray spent, const QByteArray& key,
                                                   const QString& sessionId) {
    // The by-value `spent` is the cursor of the walk: each step computes the next token and looks
    // its hash up within the session. A missing row ends the walk with nothing, as do 16 spent
    // successors in a row.
    for (int step = 0; step < kLongestSuccession; ++step) {
        const QByteArray next = successorOf(spent, key);
        SqlParams params;
        const QString h = params.add(QString::fromLatin1(tokenHash(next)));
        const QString s = params.add(sessionId);
        const PgResult found = tx.exec(
            QStringLiteral("select revoked from auth.refresh_tokens where token_hash = %1 and session_id = %2").arg(h, s), params);
        if (found.rows() == 0) {
            return std::nullopt;
        }
        if (!found.boolean(0, 0)) {
            return next;
        }
        spent = next;
    }
    return std::nullopt;
}

bool UserStore::sessionExists(const QString& sessionId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult result = tx.exec(
        QStringLiteral("select 1 from auth.sessions where id::text = %1").arg(params.add(sessionId)), params);
    return result.rows() == 1;
}

void UserStore::closeSessions(const QString& userId, const QString& sessionId, const QString& scope) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    QString sql = QStringLiteral("delete from auth.sessions where user_id::text = %1").arg(params.add(userId));
    // A scope other than "local" or "others" adds no condition and closes all of the user's
    // sessions. The user condition stays in each case, so a session id belonging to somebody else
    // deletes nothing.
    if (scope == QLatin1String("local")) {
        sql += QStringLiteral(" and id::text = %1").arg(params.add(sessionId));
    } else if (scope == QLatin1String("others")) {
        sql += QStringLiteral(" and id::text <> %1").arg(params.add(sessionId));
    }
    tx.exec(sql, params);
    tx.commit();
}

void UserStore::setPassword(const QString& userId, const QString& password) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString u = params.add(userId);
    const QString p = params.add(password);
    // The salt and the cost of 10 become part of the stored hash, where checkPassword() reads them
    // back. Its fallback salt names the same cost, so the two must change together or missing
    // accounts will take a different time to check.
    tx.exec(QStringLiteral("update auth.users set encrypted_password = crypt(%2, gen_salt('bf', 10)), "
                           "updated_at = now() where id::text = %1")
                .arg(u, p),
            params);
    tx.commit();
}

void UserStore::mergeUserData(const QString& userId, const Json& data) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString u = params.add(userId);
    const QString d = params.add(QString::fromStdString(data.dump()));
    // The merge covers top-level keys only: {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3}. A
    // nested object is replaced whole, and a null value is stored as null without removing its
    // key.
    tx.exec(QStringLiteral("update auth.users set raw_user_meta_data = raw_user_meta_data || %2::jsonb, "
                           "updated_at = now() where id::text = %1")
                .arg(u, d),
            params);
    tx.commit();
}

std::optional<QString> UserStore::userIdByEmail(const QString& email) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult result =
        tx.exec(QStringLiteral("select id from auth.users where email = %1").arg(params.add(email)), params);
    if (result.rows() == 0) {
        return std::nullopt;
    }
    return result.text(0, 0);
}

Json UserStore::userPayload(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult result =
        tx.exec(QStringLiteral("select auth.user_payload(%1::uuid)").arg(params.add(userId)), params);
    // The caller gets a JSON null when there is no payload.
    if (result.rows() == 0 || result.isNull(0, 0)) {
        return Json();
    }
    const QByteArray text = result.bytes(0, 0);
    return Json::parse(text.begin(), text.end());
}

}  // namespace zelmo::gateway
