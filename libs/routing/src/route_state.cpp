/*
 * Holds a location either with its matched route's name, pattern and parameters, or with an error
 * alone.
 */
#include "routing/route_state.h"

namespace zelmo::routing {

RouteState::RouteState(Location location, QString name, QString pattern, QHash<QString, QString> pathParameters)
    : m_location(std::move(location)),
      m_name(std::move(name)),
      m_pattern(std::move(pattern)),
      m_pathParameters(std::move(pathParameters)) {}

RouteState::RouteState(Location location, RouteError error)
    : m_location(std::move(location)), m_error(std::move(error)) {}

// None means the matched pattern has no such parameter, or no route matched; the name is given
// without its ":".
std::optional<QString> RouteState::pathParameter(const QString& name) const {
    const auto it = m_pathParameters.constFind(name);
    if (it == m_pathParameters.cend()) {
        return std::nullopt;
    }
    return *it;
}

}  // namespace zelmo::routing
