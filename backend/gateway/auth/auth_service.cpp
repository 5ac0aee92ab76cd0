/*
 * Answers the auth endpoints: token grants, reading and updating the signed-in user, logout and a
 * health check. Handle parses the body once and dispatches on path and method. The grants prove
 * themselves with a refresh token or a flow code and verifier, and end in a session reply; the
 * user and logout endpoints first pass through caller, which turns the bearer token into an
 * identity or a ready refusal. Expected refusals are returned as replies, while a database error
 * becomes a plain 500.
 */
#include "auth/auth_service.h"

#include "auth/auth_error.h"
#include "auth/jwt.h"
#include "auth/sign_in_request.h"
#include "db/db_error.h"

namespace zelmo::gateway {
namespace {

constexpr int kMinPasswordLength = 8;

// A missing field and one that is not text both give an empty string, so callers need a single
// emptiness check for either case.
QString stringField(const Json& body, const char* name) {
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

// The session issuer is handed m_users, so m_users has to be initialised before m_sessions.
AuthService::AuthService(PgConnection& connection, const RequestAuthenticator& authenticator, Clock& clock,
                         int accessTokenLifetime, QString issuer, QByteArray refreshKey)
    : m_users(connection), m_flows(connection), m_sessions(m_users, authenticator, clock, accessTokenLifetime, std::move(issuer)),
      m_authenticator(authenticator), m_refreshKey(std::move(refreshKey)) {}

HttpReply AuthService::handle(const HttpRequest& request) {
    Json body = Json::object();
    // An empty body counts as an empty object, so requests such as GET /user need no JSON. Past
    // this block the body is known to be an object, which the handlers rely on when they look up
    // fields.
    if (!request.body.isEmpty()) {
        body = Json::parse(request.body.begin(), request.body.end(), nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            return AuthError::reply(request, 400, "bad_json", QStringLiteral("Could not parse request body as JSON"));
        }
    }
    try {
        const QString& path = request.path;
        if (path == QLatin1String("/token") && request.method == QLatin1String("POST")) {
            // The grant type is read from the query string, while its credentials come from the
            // JSON body.
            const QString grant = request.queryValue(QStringLiteral("grant_type"));
            if (grant == QLatin1String("refresh_token")) {
                return refreshGrant(request, body);
            }
            if (grant == QLatin1String("pkce")) {
                return pkceGrant(request, body);
            }
            return AuthError::reply(request, 400, "unsupported_grant_type",
                                    QStringLiteral("Unsupported grant type"));
        }
        if (path == QLatin1String("/user") && request.method == QLatin1String("GET")) {
            return getUser(request);
        }
        if (path == QLatin1String("/user") && request.method == QLatin1String("PUT")) {
            return updateUser(request, body);
        }
        if (path == QLatin1String("/logout") && request.method == QLatin1String("POST")) {
            return logout(request);
        }
        if (path == QLatin1String("/health") && request.method == QLatin1String("GET")) {
            return HttpReply::json(200, Json{{"name", "zelmo-auth"}, {"description", "local auth"}});
        }
        // A known path with another method also ends here, for example DELETE /user gives 404
        // rather than 405.
        return AuthError::reply(request, 404, "not_found", QStringLiteral("Not found"));
    } catch (const DbError&) {
        // The caught error's details are left out of the reply, so the client learns only that
        // something failed.
        return AuthError::reply(request, 500, "unexpected_failure", QStringLiteral("Unexpected failure"));
    }
}

// Exchanges a refresh token for a new one in the same session. The store decides the outcome, and
// only Rotated leaves the switch to build a session reply; the other outcomes each return their
// own refusal.
HttpReply AuthService::refreshGrant(const HttpRequest& request, const Json& body) {
    const QByteArray token = stringField(body, "refresh_token").toUtf8();
    if (token.isEmpty()) {
        return AuthError::reply(request, 400, "validation_failed", QStringLiteral("Refresh token is not valid"));
    }
    const auto rotation = m_users.rotate(token, m_refreshKey);
    switch (rotation.outcome) {
    case UserStore::RefreshOutcome::NotFound:
        return AuthError::reply(request, 400, "refresh_token_not_found",
                                QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    case UserStore::RefreshOutcome::AlreadyUsed:
        return AuthError::reply(request, 400, "refresh_token_already_used",
                                QStringLiteral("Invalid Refresh Token: Already Used"));
    case UserStore::RefreshOutcome::Inactive: return AuthError::deactivated(request);
    case UserStore::RefreshOutcome::Rotated: break;
    }
    return m_sessions.reply(rotation.userId, rotation.sessionId, rotation.refreshToken);
}

// Finishes a PKCE sign-in: the code finds the stored flow, and the verifier must match the
// challenge kept with it before a session is opened for the flow's user.
HttpReply AuthService::pkceGrant(const HttpRequest& request, const Json& body) {
    const QString authCode = stringField(body, "auth_code");
    const QString verifier = stringField(body, "code_verifier");
    if (authCode.isEmpty() || verifier.isEmpty()) {
        return AuthError::reply(request, 400, "validation_failed",
                                QStringLiteral("invalid request: both auth code and code verifier should be non-empty"));
    }
    const auto flow = m_flows.take(authCode);
    if (!flow) {
        return AuthError::reply(request, 404, "flow_state_not_found",
                                QStringLiteral("invalid flow state, no valid flow state found"));
    }
    if (flow->expired) {
        return AuthError::reply(request, 400, "flow_state_expired",
                                QStringLiteral("invalid flow state, flow state has expired"));
    }
    // Checked before the account's state, so a caller without the right verifier is not told
    // whether the account is banned or unconfirmed.
    if (!FlowStateStore::verifies(*flow, verifier)) {
        return AuthError::reply(request, 403, "bad_code_verifier",
                                QStringLiteral("code challenge does not match previously saved code verifier"));
    }
    if (flow->accountClosed) {
        return AuthError::reply(request, 400, "user_banned", QStringLiteral("User is banned"));
    }
    if (!m_users.isConfirmed(flow->userId)) {
        return AuthError::reply(request, 400, "email_not_confirmed", QStringLiteral("Email not confirmed"));
    }
    return m_sessions.open(flow->userId);
}

// Yields the caller's identity or the refusal to send back. A valid signature is not enough: the
// token must also name a user and a session that still exists.
std::variant<Identity, HttpReply> AuthService::caller(const HttpRequest& request) {
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer ")) {
        return AuthError::reply(request, 401, "no_authorization",
                                QStringLiteral("This endpoint requires a Bearer token"));
    }
    // Seven is the length of "Bearer " with its space; trimming drops any further spaces around
    // the token.
    const auto outcome = m_authenticator.identityFromToken(authorization.mid(7).trimmed());
    // A token can verify and still carry no user, and such a token is refused here like a bad one.
    if (!outcome.identity || outcome.identity->userId().isEmpty()) {
        const QString message = outcome.failure == RequestAuthenticator::Failure::ExpiredToken
                                    ? QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired")
                                    : QStringLiteral("invalid JWT: unable to parse or verify signature");
        return AuthError::reply(request, 403, "bad_jwt", message);
    }
    const QString sessionId = Jwt::textClaim(outcome.identity->claims, "session_id");
    // Looking the session up each time means a token stops working here once its session is gone,
    // even if it has not expired.
    if (sessionId.isEmpty() || !m_users.sessionExists(sessionId)) {
        return AuthError::reply(request, 403, "session_not_found",
                                QStringLiteral("Session from session_id claim in JWT does not exist"));
    }
    return *outcome.identity;
}

HttpReply AuthService::getUser(const HttpRequest& request) {
    auto who = caller(request);
    if (auto* reply = std::get_if<HttpReply>(&who)) {
        return *reply;
    }
    return HttpReply::json(200, m_users.userPayload(std::get<Identity>(who).userId()));
}

// Changes the password, the user data or both, depending on which fields are present. With
// neither, it just returns the current user.
HttpReply AuthService::updateUser(const HttpRequest& request, const Json& body) {
    auto who = caller(request);
    if (auto* reply = std::get_if<HttpReply>(&who)) {
        return *reply;
    }
    const QString userId = std::get<Identity>(who).userId();
    if (body.contains("email") || body.contains("phone")) {
        return AuthError::reply(request, 422, "validation_failed",
                                QStringLiteral("Changing the email or phone is not available here"));
    }
    if (body.contains("password")) {
        const QString password = stringField(body, "password");
        // A password that is not text reads as empty and is refused here as too short. Seven
        // characters fail and eight pass; size counts UTF-16 units.
        if (password.size() < kMinPasswordLength) {
            HttpReply reply = AuthError::reply(request, 422, "weak_password",
                                               QStringLiteral("Password should be at least %1 characters.").arg(kMinPasswordLength));
            // The reasons are added to the finished body, so they appear in either error shape
            // without the shared builder knowing about them.
            Json json = Json::parse(reply.body.begin(), reply.body.end());
            json["weak_password"] = Json{{"reasons", Json::array({"length"})}};
            reply.body = QByteArray::fromStdString(json.dump());
            return reply;
        }
        // One that could not be signed in with is not set.
        if (password.size() > SignInRequest::kMaxPasswordLength) {
            return AuthError::reply(request, 422, "validation_failed",
                                    QStringLiteral("A password is at most %1 characters long").arg(SignInRequest::kMaxPasswordLength));
        }
        m_users.setPassword(userId, password);
    }
    if (const auto data = body.find("data"); data != body.end()) {
        if (!data->is_object()) {
            return AuthError::reply(request, 400, "validation_failed", QStringLiteral("data must be an object"));
        }
        m_users.mergeUserData(userId, *data);
    }
    // Read after the writes above, so the reply shows the updated data.
    return HttpReply::json(200, m_users.userPayload(userId));
}

// Closes sessions of the caller according to the scope, which must be one of three known words; a
// missing or empty scope means global.
HttpReply AuthService::logout(const HttpRequest& request) {
    auto who = caller(request);
    if (auto* reply = std::get_if<HttpReply>(&who)) {
        return *reply;
    }
    const Identity& identity = std::get<Identity>(who);
    QString scope = request.queryValue(QStringLiteral("scope"));
    if (scope.isEmpty()) {
        scope = QStringLiteral("global");
    }
    if (scope != QLatin1String("global") && scope != QLatin1String("local") && scope != QLatin1String("others")) {
        return AuthError::reply(request, 400, "validation_failed", QStringLiteral("Unsupported logout scope"));
    }
    // The session id cannot be empty here, because caller has already refused tokens without one.
    m_users.closeSessions(identity.userId(), Jwt::textClaim(identity.claims, "session_id"),
                          scope);
    return HttpReply::empty(204);
}

}  // namespace zelmo::gateway
