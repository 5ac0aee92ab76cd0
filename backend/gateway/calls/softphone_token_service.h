#pragma once

#include "calls/call_log_store.h"
#include "calls/get_webrtc_token_function.h"
#include "calls/telephony_provider.h"
#include "functions/functions_service.h"
#include "outbound/provider_http_client.h"

#include <QUrl>

namespace zelmo::gateway {

// "get-webrtc-token" with everything it needs of its own: the lines it reads over `connection`, a client of
// the provider and its calls' lanes. Every agent's softphone asks for it, and without it no call is
// placed or taken; built on a thread of its own (ServiceThread), it never waits behind the other
// functions' database and provider work on the gateway's main thread, nor they behind it.
class SoftphoneTokenService {
public:
    SoftphoneTokenService(PgConnection& connection, const RequestAuthenticator& authenticator, Clock& clock,
                          const SecretStore& secrets, const QUrl& providerUrl, const QString& providerCa,
                          std::chrono::milliseconds providerTimeout, const CallerLanes::Limits& lanes);

    AsyncHttpService& functions() { return m_functions; }

private:
    CallLogStore m_lines;
    ProviderHttpClient m_providerClient;
    TelephonyProvider m_provider;
    FunctionsService m_functions;
};

}  // namespace zelmo::gateway
