#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

// GET /v2/available_phone_numbers: the account's inventory for sale (NumberRecords), filtered by
// "filter[country_code]", "filter[national_destination_code]" (the area code), "filter[locality]"
// (any case), "filter[phone_number_type]", "filter[features][]" (each named feature, repeatable),
// "filter[phone_number][contains]" (digits) and "filter[limit]" (1…100, default 20), in inventory
// order, with "metadata": {"total_results"} counting every match. A limit that is not a whole number
// in range is refused (400).
class AvailableNumbersEndpoint final : public ProviderEndpoint {
public:
    explicit AvailableNumbersEndpoint(const ProviderAccount& account) : m_account(account) {}

    QString method() const override { return QStringLiteral("GET"); }
    QString route() const override { return QStringLiteral("/v2/available_phone_numbers"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    const ProviderAccount& m_account;
};

}  // namespace zelmo::telsim
