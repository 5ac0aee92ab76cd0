#pragma once

#include "telephony_sim/provider/provider_request.h"
#include "telephony_sim/provider/provider_response.h"

#include <QCoroTask>
#include <QString>

namespace zelmo::telsim {

// One operation of the provider API. The API has already checked the key and the scripted
// failures when handle() runs. A route is a path whose ":name" segments match any one segment,
// e.g. "/v2/telephony_credentials/:id/token"; their values arrive in `request.arguments`.
class ProviderEndpoint {
public:
    virtual ~ProviderEndpoint() = default;

    virtual QString method() const = 0;
    virtual QString route() const = 0;
    virtual QCoro::Task<ProviderResponse> handle(ProviderRequest request) = 0;
    // False for the few paths that carry their own proof (signed download links).
    virtual bool needsKey() const { return true; }
};

}  // namespace zelmo::telsim
