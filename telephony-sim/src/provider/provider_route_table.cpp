#include "telephony_sim/provider/provider_route_table.h"

#include <optional>

namespace zelmo::telsim {
namespace {

QStringList segmentsOf(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The ":name" values when `segments` fits `route`; nothing otherwise.
std::optional<QStringList> fit(const QStringList& route, const QStringList& segments) {
    if (route.size() != segments.size()) {
        return std::nullopt;
    }
    QStringList arguments;
    for (qsizetype i = 0; i < route.size(); ++i) {
        if (route[i].startsWith(QLatin1Char(':'))) {
            arguments.append(segments[i]);
        } else if (route[i] != segments[i]) {
            return std::nullopt;
        }
    }
    return arguments;
}

}  // namespace

void ProviderRouteTable::add(std::unique_ptr<ProviderEndpoint> endpoint) {
    QStringList segments = segmentsOf(endpoint->route());
    m_routes.push_back(Route{std::move(segments), std::move(endpoint)});
}

ProviderRouteTable::Match ProviderRouteTable::match(const QString& method, const QString& path) const {
    const QStringList segments = segmentsOf(path);
    Match match;
    for (const Route& route : m_routes) {
        std::optional<QStringList> arguments = fit(route.segments, segments);
        if (!arguments) {
            continue;
        }
        if (route.endpoint->method() == method) {
            match.endpoint = route.endpoint.get();
            match.arguments = std::move(*arguments);
            return match;
        }
        match.pathKnown = true;
    }
    return match;
}

}  // namespace zelmo::telsim
