#pragma once

#include "auth/flow_state_store.h"
#include "auth/session_issuer.h"
#include "auth/user_store.h"
#include "http/http_service.h"
#include "http/request_authenticator.h"

#include <variant>

namespace zelmo::gateway {

// /auth/v1: refresh-token and PKCE grants, the current user, logout. Password grants are answered by
// PasswordSignIn, on a lane of their own (SignInLane), so refreshes never wait behind a password hash.
class AuthService final : public HttpService {
public:
    // `refreshKey` makes each refresh token's successor (UserStore::rotate).
    AuthService(PgConnection& connection, const RequestAuthenticator& authenticator, Clock& clock,
                int accessTokenLifetime, QString issuer, QByteArray refreshKey);

    HttpReply handle(const HttpRequest& request) override;

private:
    HttpReply refreshGrant(const HttpRequest& request, const Json& body);
    HttpReply pkceGrant(const HttpRequest& request, const Json& body);
    HttpReply getUser(const HttpRequest& request);
    HttpReply updateUser(const HttpRequest& request, const Json& body);
    HttpReply logout(const HttpRequest& request);
    // The signed-in caller of a user endpoint, or the error reply to send.
    std::variant<Identity, HttpReply> caller(const HttpRequest& request);

    UserStore m_users;
    FlowStateStore m_flows;
    SessionIssuer m_sessions;
    const RequestAuthenticator& m_authenticator;
    const QByteArray m_refreshKey;
};

}  // namespace zelmo::gateway
