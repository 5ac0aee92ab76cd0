/*
 * Lays the account's saved balance fields over a set of zero defaults, so a partly filled balance
 * still answers with the default keys; a saved value that is not an object is ignored.
 */
#include "provider/balance_endpoint.h"

namespace zelmo::telsim {

QCoro::Task<ProviderResponse> BalanceEndpoint::handle(ProviderRequest) {
    Json balance{{"record_type", "balance"},
                 {"balance", "0.00"},
                 {"credit_limit", "0.00"},
                 {"available_credit", "0.00"},
                 {"pending", "0.00"},
                 {"currency", "USD"}};
    const Json saved = m_account.data().value("balance", Json::object());
    if (saved.is_object()) {
        balance.update(saved);
    }
    co_return ProviderResponse::data(std::move(balance));
}

}  // namespace zelmo::telsim
