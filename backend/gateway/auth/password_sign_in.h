#pragma once

#include "auth/session_issuer.h"
#include "auth/sign_in_throttle.h"
#include "auth/user_store.h"
#include "http/http_service.h"

namespace zelmo::gateway {

// The password grant (POST /token?grant_type=password below /auth/v1). Each check hashes, so these run
// on a thread and connection of their own (see SignInLane), and `throttle` decides who may be checked
// at all.
class PasswordSignIn final : public HttpService {
public:
    PasswordSignIn(PgConnection& connection, const RequestAuthenticator& authenticator, Clock& clock, int accessTokenLifetime,
                   QString issuer, SignInThrottle& throttle);

    HttpReply handle(const HttpRequest& request) override;

private:
    UserStore m_users;
    SessionIssuer m_sessions;
    SignInThrottle& m_throttle;
};

}  // namespace zelmo::gateway
