/*
 * Answers a password grant by reading the fields, asking the throttle, checking the password and
 * then the account's state. The session is opened last, so one exists only for a sign-in that
 * passed every step. The throttle is shared with SignInLane and hears the outcome of each check
 * that completes.
 */
#include "auth/password_sign_in.h"

#include "auth/auth_error.h"
#include "auth/sign_in_request.h"
#include "db/db_error.h"

namespace zelmo::gateway {

// The issuer keeps a reference to m_users, which must therefore stay declared before m_sessions so
// that it outlives it.
PasswordSignIn::PasswordSignIn(PgConnection& connection, const RequestAuthenticator& authenticator, Clock& clock,
                               int accessTokenLifetime, QString issuer, SignInThrottle& throttle)
    : m_users(connection), m_sessions(m_users, authenticator, clock, accessTokenLifetime, std::move(issuer)), m_throttle(throttle) {}

HttpReply PasswordSignIn::handle(const HttpRequest& request) {
    if (!SignInRequest::isPasswordGrant(request)) {
        return AuthError::reply(request, 404, "not_found", QStringLiteral("Not found"));
    }
    auto read = SignInRequest::read(request);
    if (auto* refused = std::get_if<HttpReply>(&read)) {
        return std::move(*refused);
    }
    const auto& [email, password] = std::get<SignInRequest>(read);
    // SignInLane asked this before the request waited for its turn; failures recorded since then
    // may have changed the answer, and asking first spares the hash.
    if (!m_throttle.allows(email, request.remoteAddress)) {
        return AuthError::tooManySignIns(request);
    }
    try {
        const auto userId = m_users.checkPassword(email, password);
        if (!userId) {
            m_throttle.failed(email, request.remoteAddress);
            // Each check hashes: a loop of guesses from one address gets its answers a second apart.
            HttpReply wrong = AuthError::reply(request, 400, "invalid_credentials", QStringLiteral("Invalid login credentials"));
            wrong.refusal = true;
            return wrong;
        }
        // Recorded on the password alone, before the account checks, so a correct password for an
        // unconfirmed account is not counted as a failure.
        m_throttle.succeeded(email, request.remoteAddress);
        if (!m_users.isConfirmed(*userId)) {
            return AuthError::reply(request, 400, "email_not_confirmed", QStringLiteral("Email not confirmed"));
        }
        // Told only to someone who knows the password, so it reveals nothing about the account to others.
        if (!m_users.isActive(*userId)) {
            return AuthError::deactivated(request);
        }
        return m_sessions.open(*userId);
    } catch (const DbError&) {
        // If the password check itself threw, the throttle was told nothing, so a database fault
        // does not count against the account.
        return AuthError::reply(request, 500, "unexpected_failure", QStringLiteral("Unexpected failure"));
    }
}

}  // namespace zelmo::gateway
