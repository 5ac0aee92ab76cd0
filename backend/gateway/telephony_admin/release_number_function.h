#pragma once

#include "functions/edge_function.h"
#include "telephony_admin/number_provider.h"
#include "telephony_admin/number_store.h"

namespace zelmo::gateway {

// "release-number" {"phone_number_id", "confirm": true}: gives a number back to the provider and
// marks its row "released" without holder or target. A number already released is done without
// asking the provider again; one the provider no longer has (404) counts as released. An id the
// account never had is 404. Answers {"message"}. Super admins only.
class ReleaseNumberFunction final : public EdgeFunction {
public:
    ReleaseNumberFunction(NumberStore& store, NumberProvider& provider) : m_store(store), m_provider(provider) {}

    QString name() const override { return QStringLiteral("release-number"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    // The provider's id of a row that lacks one (a purchase that never heard back), looked up by its
    // number; empty when the provider does not hold it.
    QCoro::Task<QString> providerIdOf(QString phoneNumber);

    NumberStore& m_store;
    NumberProvider& m_provider;
};

}  // namespace zelmo::gateway
