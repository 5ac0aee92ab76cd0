/*
 * Finds the endpoint for a request by trying the routes in the order they were added, so of two
 * that fit with the same method the earlier one wins. The table owns the endpoints; a match only
 * points at one.
 */
#include "telephony_sim/provider/provider_route_table.h"

#include "provider/route_pattern.h"

namespace zelmo::telsim {

void ProviderRouteTable::add(std::unique_ptr<ProviderEndpoint> endpoint) {
    m_endpoints.push_back(std::move(endpoint));
}

ProviderRouteTable::Match ProviderRouteTable::match(const QString& method, const QString& path) const {
    Match match;
    for (const std::unique_ptr<ProviderEndpoint>& endpoint : m_endpoints) {
        std::optional<QStringList> arguments = RoutePattern(endpoint->route()).match(path);
        if (!arguments) {
            continue;
        }
        if (endpoint->method() == method) {
            match.endpoint = endpoint.get();
            match.arguments = std::move(*arguments);
            return match;
        }
        // The search goes on, as a later endpoint may take this path with the wanted method;
        // pathKnown tells a wrong method from an unknown path.
        match.pathKnown = true;
    }
    return match;
}

}  // namespace zelmo::telsim
