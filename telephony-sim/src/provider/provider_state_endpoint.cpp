/*
 * Answers with the state that ProviderApi reports at the moment of the call, whatever the request
 * holds.
 */
#include "provider/provider_state_endpoint.h"

#include "telephony_sim/provider/provider_api.h"

namespace zelmo::telsim {

QCoro::Task<ProviderResponse> ProviderStateEndpoint::handle(ProviderRequest) {
    co_return ProviderResponse::data(m_api.stateJson());
}

}  // namespace zelmo::telsim
