#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

// PATCH /provider/account: merges the body (a JSON object, as in a JSON merge patch: null removes a
// key) into the account's state, so tests can set up the account. Answers the masked state.
class AccountPatchEndpoint final : public ProviderEndpoint {
public:
    explicit AccountPatchEndpoint(ProviderAccount& account) : m_account(account) {}

    QString method() const override { return QStringLiteral("PATCH"); }
    QString route() const override { return QStringLiteral("/provider/account"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    ProviderAccount& m_account;
};

}  // namespace zelmo::telsim
