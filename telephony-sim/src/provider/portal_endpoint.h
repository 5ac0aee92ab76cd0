#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

// GET /portal: the provider's customer portal, as a page a browser opens without the API key (the
// application sends people to its billing pages, "#/billing/payment" and
// "#/billing/payment-history"). It shows the balance and the charges; nothing on it can be changed.
class PortalEndpoint final : public ProviderEndpoint {
public:
    explicit PortalEndpoint(const ProviderAccount& account) : m_account(account) {}

    QString method() const override { return QStringLiteral("GET"); }
    QString route() const override { return QStringLiteral("/portal"); }
    bool needsKey() const override { return false; }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    const ProviderAccount& m_account;
};

}  // namespace zelmo::telsim
