#include "supabase/session_bound_tokens.h"

#include "supabase/auth_client.h"
#include "supabase/errors.h"

namespace zelmo::supabase {

SessionBoundTokens::SessionBoundTokens(AuthClient& auth) : m_auth(auth) {
    if (auth.currentSession()) {
        m_serial = auth.sessionSerial();
    }
}

void SessionBoundTokens::claim(quint64 serial) {
    if (!m_serial) {
        m_serial = serial;
    } else if (*m_serial != serial) {
        throw AuthSessionEndedError();
    }
}

QCoro::Task<std::optional<QString>> SessionBoundTokens::accessToken() {
    // A refresh awaited here may span a sign-out and the next sign-in: the token must come from the
    // session that was current when it was asked for.
    const quint64 serial = m_auth.sessionSerial();
    std::optional<QString> token = co_await m_auth.accessToken();
    if (m_auth.sessionSerial() != serial) {
        throw AuthSessionEndedError();
    }
    // Signed out, the request goes without a user's token, as the client's own would; only a token of
    // another session is refused.
    if (token) {
        claim(serial);
    }
    co_return token;
}

QCoro::Task<bool> SessionBoundTokens::recoverFromRejectedToken(QString rejected) {
    const quint64 serial = m_auth.sessionSerial();
    if (m_serial && *m_serial != serial) {
        co_return false;
    }
    const bool recovered = co_await m_auth.recoverFromRejectedToken(std::move(rejected));
    co_return recovered && m_auth.sessionSerial() == serial;
}

}  // namespace zelmo::supabase
