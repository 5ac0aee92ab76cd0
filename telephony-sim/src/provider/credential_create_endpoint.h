#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"

#include <base/clock.h>

namespace zelmo::telsim {

// POST /v2/telephony_credentials {"connection_id", "name"}: makes a telephony credential on one of
// the account's credential connections ("credential_connections": {"<id>": {…}}) and keeps it in
// "credentials", where token minting finds it. Answers 201 {"data": {"id", "sip_username",
// "sip_password", …}}; the password is only in that answer. An unknown connection gets 422.
class CredentialCreateEndpoint final : public ProviderEndpoint {
public:
    CredentialCreateEndpoint(ProviderAccount& account, Clock& clock) : m_account(account), m_clock(clock) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override { return QStringLiteral("/v2/telephony_credentials"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    ProviderAccount& m_account;
    Clock& m_clock;
};

}  // namespace zelmo::telsim
