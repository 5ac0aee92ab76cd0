#pragma once

#include "auth/user_store.h"
#include "http/http_reply.h"
#include "http/request_authenticator.h"

#include <base/clock.h>

#include <QString>

namespace zelmo::gateway {

// Opens sessions and answers a grant with one: the signed access token, the refresh token and the user.
class SessionIssuer {
public:
    SessionIssuer(UserStore& users, const RequestAuthenticator& authenticator, Clock& clock, int accessTokenLifetime, QString issuer)
        : m_users(users), m_authenticator(authenticator), m_clock(clock), m_lifetime(accessTokenLifetime), m_issuer(std::move(issuer)) {}

    // Opens a session for `userId` and answers with it.
    HttpReply open(const QString& userId);
    // Answers with a session already open.
    HttpReply reply(const QString& userId, const QString& sessionId, const QByteArray& refreshToken);

private:
    UserStore& m_users;
    const RequestAuthenticator& m_authenticator;
    Clock& m_clock;
    int m_lifetime;
    QString m_issuer;
};

}  // namespace zelmo::gateway
