#pragma once

#include "telephony_sim/provider/provider_endpoint.h"
#include "telephony_sim/provider/scripted_failures.h"

#include <optional>

namespace zelmo::telsim {

// POST /provider/failures {"path", "count" (1 by default), "status" (optional, 100…599), "detail"
// (optional text of the error), "delay_ms" (optional, up to 60000), "apply_late" and "drop" (optional
// flags)}: scripts the next requests to a path (see ScriptedFailures).
class FailureScriptEndpoint final : public ProviderEndpoint {
public:
    struct Script {
        QString path;
        int count = 1;
        ScriptedFailures::Failure failure;
    };

    explicit FailureScriptEndpoint(ScriptedFailures& failures) : m_failures(failures) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override { return QStringLiteral("/provider/failures"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

    // The script a body describes; nothing when the body does not fit the shape above.
    static std::optional<Script> parse(const Json& body);
    static QString expectedShape();

private:
    ScriptedFailures& m_failures;
};

}  // namespace zelmo::telsim
