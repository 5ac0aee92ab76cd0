#pragma once

#include "functions/edge_function.h"
#include "telephony_admin/number_provider.h"
#include "telephony_admin/number_store.h"

namespace zelmo::gateway {

// "buy-number" {"phone_number" (E.164), "monthly_cost", "currency"}: buys a number for the account.
// The price and availability come from the provider's own listing, never from the request. The row
// is "pending" while the order runs (a number the account already holds is 409), then takes the
// provider's id, the settings' connection and messaging profile, and "active". A refused order puts
// the row back; an order left without an answer stays "pending" until "sync-numbers" finds out what
// became of it. Answers {"message", "phone_number_id", "phone_number"}. Super admins only.
class BuyNumberFunction final : public EdgeFunction {
public:
    BuyNumberFunction(NumberStore& store, NumberProvider& provider) : m_store(store), m_provider(provider) {}

    QString name() const override { return QStringLiteral("buy-number"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    QCoro::Task<ProviderNumber> offer(QString phoneNumber);
    QCoro::Task<ProviderNumber> order(ProviderNumber offered, NumberStore::Settings settings, NumberStore::Claim claim);

    NumberStore& m_store;
    NumberProvider& m_provider;
};

}  // namespace zelmo::gateway
