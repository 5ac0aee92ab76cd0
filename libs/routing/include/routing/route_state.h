#pragma once

#include "routing/location.h"
#include "routing/route_error.h"

#include <QHash>
#include <QString>

#include <optional>

namespace zelmo::routing {

// What the router knows about one location: the location itself and, when a route matched, that
// route's name, full pattern and path parameters; otherwise the error that the error page shows.
class RouteState {
public:
    RouteState() = default;
    RouteState(Location location, QString name, QString pattern, QHash<QString, QString> pathParameters);
    RouteState(Location location, RouteError error);

    const Location& location() const { return m_location; }
    // The matched route's name, empty when it has none or nothing matched.
    const QString& name() const { return m_name; }
    // The matched route's full pattern ("/contacts/:id"), empty when nothing matched.
    const QString& pattern() const { return m_pattern; }
    // Decoded path parameters: "/contacts/a%2Fb" against "/contacts/:id" gives id "a/b".
    const QHash<QString, QString>& pathParameters() const { return m_pathParameters; }
    std::optional<QString> pathParameter(const QString& name) const;

    const std::optional<RouteError>& error() const { return m_error; }

private:
    Location m_location;
    QString m_name;
    QString m_pattern;
    QHash<QString, QString> m_pathParameters;
    std::optional<RouteError> m_error;
};

}  // namespace zelmo::routing
