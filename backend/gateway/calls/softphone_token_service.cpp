/*
 * Wires a functions service that holds a single function, the token one, to its own store and
 * provider client.
 */
#include "calls/softphone_token_service.h"

#include <memory>

namespace zelmo::gateway {

// Members are built in the header's order: the provider refers to the client, and the function to
// the store and provider. m_functions comes last there, so it is also destroyed before what its
// function refers to.
SoftphoneTokenService::SoftphoneTokenService(PgConnection& connection, const RequestAuthenticator& authenticator, Clock& clock,
                                             const SecretStore& secrets, const QUrl& providerUrl, const QString& providerCa,
                                             std::chrono::milliseconds providerTimeout, const CallerLanes::Limits& lanes)
    : m_lines(connection), m_providerClient(clock, secrets, providerUrl, providerCa, providerTimeout), m_provider(m_providerClient),
      m_functions(authenticator, lanes) {
    m_functions.add(std::make_unique<GetWebrtcTokenFunction>(m_lines, m_provider, clock));
}

}  // namespace zelmo::gateway
