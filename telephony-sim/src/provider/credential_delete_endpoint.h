#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"
#include "telephony_sim/provider/token_book.h"

namespace zelmo::telsim {

// DELETE /v2/telephony_credentials/:id: removes a credential of the account, so it mints no token
// and none of its earlier tokens logs in anew; a session already logged in stays up. Answers the
// removed credential; an unknown or revoked one gets 404.
class CredentialDeleteEndpoint final : public ProviderEndpoint {
public:
    CredentialDeleteEndpoint(ProviderAccount& account, TokenBook& tokens) : m_account(account), m_tokens(tokens) {}

    QString method() const override { return QStringLiteral("DELETE"); }
    QString route() const override { return QStringLiteral("/v2/telephony_credentials/:id"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    ProviderAccount& m_account;
    TokenBook& m_tokens;
};

}  // namespace zelmo::telsim
