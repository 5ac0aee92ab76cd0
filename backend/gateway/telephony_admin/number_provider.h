#pragma once

#include "functions/function_failure.h"
#include "outbound/provider_http_client.h"
#include "secrets/secret_store.h"

#include <QCoroTask>
#include <QString>

#include <QList>

namespace zelmo::gateway {



// The provider's account API as the telephony administration functions use it. Every failure is a
// FunctionFailure with a text for people:
// - no TELNYX_API_KEY: 503 "TELNYX_API_KEY is not set on the server." (nothing is sent);
// - no answer in time, no connection, or a server error: 502 "The telephony provider is not
//   responding. Try again shortly.";
// - the key refused (401, 403): 502 "Telnyx refused the API key. Check TELNYX_API_KEY.";
// - any other refusal (4xx): 422 with the provider's first error detail, cut to 200 characters
//   and without control characters.
// The key travels only in the request's bearer header (ProviderHttpClient); it is never logged.
class NumberProvider {
public:
    NumberProvider(ProviderHttpClient& client, const SecretStore& secrets) : m_client(client), m_secrets(secrets) {}

    // Sends one request; answers a 2xx reply, or one whose status is among `alsoAccepted`.
    QCoro::Task<ProviderReply> send(QByteArray method, QString pathAndQuery, Json body = nullptr,
                                    QList<int> alsoAccepted = {});
    QCoro::Task<ProviderReply> get(QString pathAndQuery, QList<int> alsoAccepted = {}) {
        return send("GET", std::move(pathAndQuery), nullptr, std::move(alsoAccepted));
    }
    bool keySet() const { return m_secrets.isSet(SecretStore::kTelnyxApiKey); }

    // The failure a reply stands for (see above); for 2xx replies too, as a not-responding provider.
    static FunctionFailure failureOf(const ProviderReply& reply);
    static FunctionFailure notResponding();
    static FunctionFailure keyMissing();
    // The provider's first error detail (else its title) fit to show: at most 200 characters, no
    // control characters; empty when the reply names none.
    static QString detailOf(const ProviderReply& reply);
    // `value` percent-encoded for a query or a path segment: every byte but letters, digits and
    // "-._~", so what a user typed stays one value.
    static QString encoded(const QString& value);

private:
    ProviderHttpClient& m_client;
    const SecretStore& m_secrets;
};

}  // namespace zelmo::gateway
