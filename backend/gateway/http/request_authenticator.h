#pragma once

#include "auth/key_store.h"
#include "db/identity.h"
#include "http/http_request.h"

#include <base/clock.h>

#include <optional>

namespace zelmo::gateway {

// Turns the apikey and Authorization headers into an Identity. The project key is required on every
// request; a bearer token, when present, must verify (a bad or expired one is never downgraded to anon).
class RequestAuthenticator {
public:
    enum class Failure { None, NoApiKey, BadApiKey, BadToken, ExpiredToken };

    struct Outcome {
        std::optional<Identity> identity;
        Failure failure = Failure::None;
        QString message;
    };

    RequestAuthenticator(const KeyStore& keys, Clock& clock, int leewaySeconds)
        : m_keys(keys), m_clock(clock), m_leeway(leewaySeconds) {}

    // Checks the project key only (header or query parameter).
    Failure checkApiKey(const HttpRequest& request) const;
    Outcome authenticate(const HttpRequest& request) const;
    // The identity the Authorization header's bearer token gives, else the project key's; the key itself
    // is not checked here.
    Outcome identityFromHeaders(const QByteArray& authorization, const QByteArray& apiKey) const;
    // Verifies a token on its own (realtime access tokens, signed links).
    Outcome identityFromToken(const QByteArray& token) const;
    qint64 nowSeconds() const { return m_clock.now().toSecsSinceEpoch(); }
    const KeyStore& keys() const { return m_keys; }

private:
    QByteArray apiKey(const HttpRequest& request) const;

    const KeyStore& m_keys;
    Clock& m_clock;
    int m_leeway;
};

}  // namespace zelmo::gateway
