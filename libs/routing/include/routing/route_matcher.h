#pragma once

#include "routing/location.h"
#include "routing/route.h"
#include "routing/route_match.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace zelmo::routing {

// Finds the route for a location in a route table, without building anything. Routes are tried in
// table order and the first match wins. One trailing slash is ignored ("/contacts/" is "/contacts",
// "/contacts//" matches nothing). Literal segments compare the raw text, so "/Users" and "/us%65rs"
// are not "/users"; a parameter matches one non-empty segment and is percent-decoded, so "%2F" in it
// stays inside the parameter instead of adding a segment.
class RouteMatcher {
public:
    // Throws std::invalid_argument when the table is malformed (see Route for the path rules;
    // also empty builders, empty or repeated parameter names, repeated route names).
    explicit RouteMatcher(std::vector<RouteNode> routes);

    // Matches hold pointers into the table, so the matcher stays where it was built.
    RouteMatcher(const RouteMatcher&) = delete;
    RouteMatcher& operator=(const RouteMatcher&) = delete;

    RouteMatch match(const Location& location) const;

    // The location of the route called `name`, with its parameters and the query values encoded as
    // URI components. Throws std::invalid_argument for an unknown name or a missing parameter.
    QString namedLocation(const QString& name, const QHash<QString, QString>& pathParameters = {},
                          const QList<Location::QueryItem>& query = {}) const;

private:
    struct Walk;

    void validate(const std::vector<RouteNode>& nodes, const QString& base, bool relative);
    bool matchNodes(const std::vector<RouteNode>& nodes, qsizetype position, const QString& base, Walk& walk) const;

    std::vector<RouteNode> m_routes;
    QHash<QString, QString> m_patternsByName;
};

}  // namespace zelmo::routing
