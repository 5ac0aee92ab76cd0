/*
 * Turns a session into the reply to a grant. Opening one creates it in the user store and passes
 * its id and refresh token on; a caller with a session already open starts at the reply step. That
 * step loads the user, builds and signs the claims, and sends the tokens together with the same
 * user payload.
 */
#include "auth/session_issuer.h"

#include "auth/jwt.h"

namespace zelmo::gateway {

HttpReply SessionIssuer::open(const QString& userId) {
    const auto [sessionId, refreshToken] = m_users.openSession(userId);
    return reply(userId, sessionId, refreshToken);
}

HttpReply SessionIssuer::reply(const QString& userId, const QString& sessionId, const QByteArray& refreshToken) {
    const Json user = m_users.userPayload(userId);
    // One clock reading feeds every time in the reply, so they agree: at 1000 with a lifetime of
    // 3600, exp and expires_at are both 4600.
    const qint64 now = m_clock.now().toSecsSinceEpoch();
    const qint64 expiresAt = now + m_lifetime;
    // E-mail and metadata are copied as they stand now, so a later change shows only in the next
    // token. The defaults replace a missing key, not one that is present but null.
    const Json claims{{"iss", m_issuer.toStdString()},
                      {"sub", userId.toStdString()},
                      {"aud", "authenticated"},
                      {"exp", expiresAt},
                      {"iat", now},
                      {"email", user.value("email", "")},
                      {"phone", ""},
                      {"app_metadata", user.value("app_metadata", Json::object())},
                      {"user_metadata", user.value("user_metadata", Json::object())},
                      {"role", "authenticated"},
                      {"aal", "aal1"},
                      {"amr", Json::array({Json{{"method", "password"}, {"timestamp", now}}})},
                      {"session_id", sessionId.toStdString()},
                      {"is_anonymous", false}};
    return HttpReply::json(200, Json{{"access_token", Jwt::sign(claims, m_authenticator.keys().signingKey()).toStdString()},
                                     {"token_type", "bearer"},
                                     {"expires_in", m_lifetime},
                                     {"expires_at", expiresAt},
                                     {"refresh_token", refreshToken.toStdString()},
                                     {"user", user}});
}

}  // namespace zelmo::gateway
