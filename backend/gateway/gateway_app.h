#pragma once

#include "gateway_options.h"

namespace zelmo::gateway {

// Wires the services together and runs the event loop.
class GatewayApp {
public:
    static int run(const GatewayOptions& options);
};

}  // namespace zelmo::gateway
