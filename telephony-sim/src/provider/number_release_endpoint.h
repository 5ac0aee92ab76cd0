#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

// DELETE /v2/phone_numbers/:id: the account gives the number up; it goes back on sale. Answers the
// number with "status" "deleted"; an id the account does not hold gets 404.
class NumberReleaseEndpoint final : public ProviderEndpoint {
public:
    explicit NumberReleaseEndpoint(ProviderAccount& account) : m_account(account) {}

    QString method() const override { return QStringLiteral("DELETE"); }
    QString route() const override { return QStringLiteral("/v2/phone_numbers/:id"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    ProviderAccount& m_account;
};

}  // namespace zelmo::telsim
