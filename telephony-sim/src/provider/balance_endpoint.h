#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

// GET /v2/balance: the account's "balance" object (amounts as decimal text), zero amounts in USD
// until one is set.
class BalanceEndpoint final : public ProviderEndpoint {
public:
    explicit BalanceEndpoint(const ProviderAccount& account) : m_account(account) {}

    QString method() const override { return QStringLiteral("GET"); }
    QString route() const override { return QStringLiteral("/v2/balance"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    const ProviderAccount& m_account;
};

}  // namespace zelmo::telsim
