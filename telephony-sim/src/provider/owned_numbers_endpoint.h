#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

// GET /v2/phone_numbers: the account's numbers, one page at a time ("page[number]" from 1,
// "page[size]" 1…250, default 20), optionally only "filter[phone_number]", with "meta":
// {"page_number", "page_size", "total_pages", "total_results"}. A page past the last is empty.
class OwnedNumbersEndpoint final : public ProviderEndpoint {
public:
    explicit OwnedNumbersEndpoint(const ProviderAccount& account) : m_account(account) {}

    QString method() const override { return QStringLiteral("GET"); }
    QString route() const override { return QStringLiteral("/v2/phone_numbers"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    const ProviderAccount& m_account;
};

}  // namespace zelmo::telsim
