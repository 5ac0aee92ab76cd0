#pragma once

#include "auth/flow_state_store.h"
#include "auth/user_store.h"
#include "http/http_service.h"
#include "http/rate_limiter.h"
#include "http/request_authenticator.h"

#include <variant>

namespace zelmo::gateway {

// /auth/v1: password, refresh-token and PKCE grants, the current user, logout.
class AuthService final : public HttpService {
public:
    AuthService(PgConnection& connection, const RequestAuthenticator& authenticator, Clock& clock,
                int accessTokenLifetime, QString issuer);

    HttpReply handle(const HttpRequest& request) override;

private:
    HttpReply passwordGrant(const HttpRequest& request, const Json& body);
    HttpReply refreshGrant(const HttpRequest& request, const Json& body);
    HttpReply pkceGrant(const HttpRequest& request, const Json& body);
    HttpReply getUser(const HttpRequest& request);
    HttpReply updateUser(const HttpRequest& request, const Json& body);
    HttpReply logout(const HttpRequest& request);
    // The refusal of a grant to a deactivated account.
    static HttpReply deactivated(const HttpRequest& request);
    HttpReply sessionReply(const QString& userId, const QString& sessionId, const QByteArray& refreshToken);
    // The signed-in caller of a user endpoint, or the error reply to send.
    std::variant<Identity, HttpReply> caller(const HttpRequest& request);

    UserStore m_users;
    FlowStateStore m_flows;
    const RequestAuthenticator& m_authenticator;
    Clock& m_clock;
    int m_lifetime;
    QString m_issuer;
    RateLimiter m_failedByEmail;
    RateLimiter m_failedByAddress;
};

}  // namespace zelmo::gateway
