#pragma once

#include "telephony_sim/provider/provider_endpoint.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace zelmo::telsim {

// The provider API's endpoints by method and route.
class ProviderRouteTable {
public:
    struct Match {
        ProviderEndpoint* endpoint = nullptr;  // null when nothing matches
        bool pathKnown = false;                // some endpoint has this path under another method
        QStringList arguments;
    };

    void add(std::unique_ptr<ProviderEndpoint> endpoint);
    Match match(const QString& method, const QString& path) const;

private:
    std::vector<std::unique_ptr<ProviderEndpoint>> m_endpoints;
};

}  // namespace zelmo::telsim
