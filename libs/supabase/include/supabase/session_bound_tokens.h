#pragma once

#include "supabase/access_token_source.h"

#include <QtGlobal>

#include <optional>

namespace zelmo::supabase {

class AuthClient;

// The tokens of one session of `auth`: the session current when it is made, or, when nobody is signed in
// then, the first one it hands a token of. Once another session has begun, every token asked for fails
// with AuthSessionEndedError, so a request made for one user never goes out as the next; while nobody is
// signed in it hands none, like the client itself (the ended session's token is revoked by then).
class SessionBoundTokens final : public AccessTokenSource {
public:
    explicit SessionBoundTokens(AuthClient& auth);

    QCoro::Task<std::optional<QString>> accessToken() override;
    QCoro::Task<bool> recoverFromRejectedToken(QString rejected) override;

private:
    // Throws AuthSessionEndedError unless `serial` is the bound session's (binding it when none is yet).
    void claim(quint64 serial);

    AuthClient& m_auth;
    std::optional<quint64> m_serial;
};

}  // namespace zelmo::supabase
