#pragma once

#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

class ProviderApi;

// GET /provider/state: what the stand-in received and sent, for tests (see ProviderApi::stateJson).
class ProviderStateEndpoint final : public ProviderEndpoint {
public:
    explicit ProviderStateEndpoint(const ProviderApi& api) : m_api(api) {}

    QString method() const override { return QStringLiteral("GET"); }
    QString route() const override { return QStringLiteral("/provider/state"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    const ProviderApi& m_api;
};

}  // namespace zelmo::telsim
