/*
 * Works out who sends a request from the project key and an optional bearer token, both JWTs that
 * identityFromToken() verifies with the same signing key and leeway. authenticate() checks the key
 * first and stops there if it fails; then identityFromHeaders() lets the bearer token decide the
 * identity, or the key when no Authorization header came. Nothing is kept between calls.
 */
#include "http/request_authenticator.h"

#include "auth/jwt.h"

namespace zelmo::gateway {
namespace {

const QStringList kRoles{QStringLiteral("anon"), QStringLiteral("authenticated"), QStringLiteral("service_role")};

}  // namespace

QByteArray RequestAuthenticator::apiKey(const HttpRequest& request) const {
    QByteArray key = request.header("apikey");
    // A non-empty header wins; the query parameter is read only without one.
    if (key.isEmpty()) {
        key = request.queryValue(QStringLiteral("apikey")).toUtf8();
    }
    return key;
}

RequestAuthenticator::Failure RequestAuthenticator::checkApiKey(const HttpRequest& request) const {
    const QByteArray key = apiKey(request);
    if (key.isEmpty()) {
        return Failure::NoApiKey;
    }
    // The reason is dropped here: an expired key is reported as BadApiKey too, not as
    // ExpiredToken.
    return identityFromToken(key).identity ? Failure::None : Failure::BadApiKey;
}

RequestAuthenticator::Outcome RequestAuthenticator::identityFromToken(const QByteArray& token) const {
    const auto verified = Jwt::verify(token, m_keys.signingKey(), nowSeconds(), m_leeway);
    if (!verified.claims) {
        return {std::nullopt,
                verified.failure == Jwt::Failure::Expired ? Failure::ExpiredToken : Failure::BadToken,
                verified.message};
    }
    const auto roleClaim = verified.claims->find("role");
    // A missing role or one that is not a string becomes empty text, which kRoles does not hold,
    // so the token is refused below.
    const QString role = roleClaim != verified.claims->end() && roleClaim->is_string()
                             ? QString::fromStdString(roleClaim->get<std::string>())
                             : QString();
    if (!kRoles.contains(role)) {
        return {std::nullopt, Failure::BadToken, QStringLiteral("JWT role is not allowed")};
    }
    return {Identity{role, *verified.claims}, Failure::None, {}};
}

RequestAuthenticator::Outcome RequestAuthenticator::authenticate(const HttpRequest& request) const {
    if (const Failure failure = checkApiKey(request); failure != Failure::None) {
        return {std::nullopt, failure, {}};
    }
    // Without an Authorization header the key is verified a second time here, now for its
    // identity.
    return identityFromHeaders(request.header("authorization"), apiKey(request));
}

RequestAuthenticator::Outcome RequestAuthenticator::identityFromHeaders(const QByteArray& authorization,
                                                                        const QByteArray& apiKey) const {
    if (authorization.isEmpty()) {
        return identityFromToken(apiKey);
    }
    // Just these two spellings pass, both 7 bytes long, which the mid(7) below relies on.
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer ")) {
        return {std::nullopt, Failure::BadToken, QStringLiteral("Authorization header must be a Bearer token")};
    }
    return identityFromToken(authorization.mid(7).trimmed());
}

}  // namespace zelmo::gateway
