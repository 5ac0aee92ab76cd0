#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"
#include "telephony_sim/provider/token_book.h"

namespace zelmo::telsim {

// POST /v2/telephony_credentials/:id/token: mints a login token for a credential of the account
// ("credentials": {"<id>": {"sip_username", "revoked"}}), living "token_ttl_seconds" (default one
// day). Answers the token as plain text (201); an unknown or revoked credential gets 404.
class TokenEndpoint final : public ProviderEndpoint {
public:
    TokenEndpoint(const ProviderAccount& account, TokenBook& tokens) : m_account(account), m_tokens(tokens) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override { return QStringLiteral("/v2/telephony_credentials/:id/token"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    const ProviderAccount& m_account;
    TokenBook& m_tokens;
};

}  // namespace zelmo::telsim
