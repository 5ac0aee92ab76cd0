#pragma once

#include "telephony_sim/provider/provider_endpoint.h"
#include "telephony_sim/provider/scripted_failures.h"

namespace zelmo::telsim {

// POST /provider/failures {"path", "count" (1 by default), "status" (optional, 100…599),
// "delay_ms" (optional, up to 60000)}: scripts the next requests to a path (see ScriptedFailures).
class FailureScriptEndpoint final : public ProviderEndpoint {
public:
    explicit FailureScriptEndpoint(ScriptedFailures& failures) : m_failures(failures) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override { return QStringLiteral("/provider/failures"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    ScriptedFailures& m_failures;
};

}  // namespace zelmo::telsim
