#pragma once

#include "base/clock.h"
#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

// POST /v2/number_orders {"phone_numbers": [{"phone_number"}, …], "connection_id" (optional),
// "messaging_profile_id" (optional)}: buys numbers of the inventory. Each moves to the owned numbers
// ("active", with the given connection and profile); the account is debited each number's upfront
// cost and first month, as two charges. All or nothing: a number not for sale, an unknown connection
// or profile (422) or a total beyond the balance and credit limit (422, "Insufficient funds") buys
// none. Answers the order with "status" "success" and each number's new "id".
class NumberOrderEndpoint final : public ProviderEndpoint {
public:
    NumberOrderEndpoint(ProviderAccount& account, Clock& clock) : m_account(account), m_clock(clock) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override { return QStringLiteral("/v2/number_orders"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    ProviderAccount& m_account;
    Clock& m_clock;
};

}  // namespace zelmo::telsim
