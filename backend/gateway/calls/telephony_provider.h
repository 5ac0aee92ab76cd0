#pragma once

#include "outbound/provider_http_client.h"

#include <QCoroTask>
#include <QString>

namespace zelmo::gateway {

// The provider operations behind the softphone's functions. A provider answer other than the ones
// expected is a 502 FunctionFailure, and no answer at all an OutboundError (also 502), so the
// caller writes nothing. Tokens and keys are never logged.
class TelephonyProvider {
public:
    struct Token {
        QString token;
        qint64 expiresAt = 0;  // Unix seconds, from the token's own "exp"
    };

    explicit TelephonyProvider(ProviderHttpClient& client) : m_client(client) {}

    // A login token for the credential; a credential the provider does not know (or has revoked)
    // is a 400 "credential_not_found".
    QCoro::Task<Token> mintToken(QString credentialId);
    // True when the leg was ended, false when it had already ended.
    QCoro::Task<bool> hangup(QString callControlId);
    // True when the leg went to voicemail, false when it had already ended.
    QCoro::Task<bool> sendToVoicemail(QString callControlId);

    // The "exp" claim of a JWT-shaped token (read, not verified); 0 when it has none.
    static qint64 expiryOf(const QByteArray& token);

private:
    QCoro::Task<bool> callAction(QString callControlId, QString action, Json body);

    ProviderHttpClient& m_client;
};

}  // namespace zelmo::gateway
