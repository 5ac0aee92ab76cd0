#pragma once

#include "routing/location.h"
#include "routing/route.h"
#include "routing/route_match.h"
#include "routing/route_matcher.h"
#include "routing/route_state.h"
#include "routing/router_options.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo::routing {

// The application's navigation state: one current location, reached by replacing the previous one,
// after the redirect guard has had its say. Builds no widgets (RouterView does), so everything here
// can be tested without pages.
class Router : public QObject {
    Q_OBJECT

public:
    // Resolves the initial location (guard included) before returning; throws
    // std::invalid_argument for a malformed route table.
    Router(std::vector<RouteNode> routes, RouterOptions options, QObject* parent = nullptr);

    // Replaces the current location with `location`, or with wherever the guard sends it.
    // Called while a navigation is being resolved or announced (from the guard, a locationChanged
    // handler or a page being built), it runs once that navigation has finished.
    void go(const QString& location);

    // Runs the guard again for the current location; connect any change the guard depends on.
    void refresh();

    template <typename Sender, typename Signal>
    QMetaObject::Connection refreshOn(const Sender* sender, Signal signal) {
        return connect(sender, signal, this, &Router::refresh);
    }

    // The location being shown; screens read their query values here.
    const Location& currentLocation() const { return m_current.state.location(); }
    const RouteState& currentState() const { return m_current.state; }
    const RouteMatch& currentMatch() const { return m_current; }
    const RouterOptions& options() const { return m_options; }

    QString namedLocation(const QString& name, const QHash<QString, QString>& pathParameters = {},
                          const QList<Location::QueryItem>& query = {}) const {
        return m_matcher.namedLocation(name, pathParameters, query);
    }

signals:
    // After every change of the current location or of what it shows.
    void locationChanged();

private:
    RouteMatch resolve(QString target) const;
    void navigate(const QString& target);

    RouteMatcher m_matcher;
    RouterOptions m_options;
    RouteMatch m_current;
    bool m_navigating = false;
    std::optional<QString> m_pendingLocation;
    bool m_pendingRefresh = false;
};

}  // namespace zelmo::routing
