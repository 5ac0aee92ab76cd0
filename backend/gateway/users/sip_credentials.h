#pragma once

#include "outbound/provider_http_client.h"

#include <QCoroTask>
#include <QString>

namespace zelmo::gateway {

// Softphone credentials at the telephony provider. Any answer but the expected ones, or none within
// the client's time limit, is a 502 FunctionFailure ("The telephony provider is not responding. Try
// again shortly."). The SIP password the provider answers with is dropped here: it is neither kept
// nor logged.
class SipCredentials {
public:
    struct Credential {
        QString id;
        QString sipUsername;
    };

    explicit SipCredentials(ProviderHttpClient& client) : m_client(client) {}

    // A new credential on the connection, named `name`.
    QCoro::Task<Credential> create(QString connectionId, QString name);
    // Deletes a credential; one the provider no longer knows (404) counts as deleted. A deletion left
    // unanswered is sent once more before it counts as failed.
    QCoro::Task<> remove(QString credentialId);

private:
    ProviderHttpClient& m_client;
};

}  // namespace zelmo::gateway
