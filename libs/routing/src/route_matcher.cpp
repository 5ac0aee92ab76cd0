/*
 * Turns a nested route table into matches for locations, and route names into locations. The
 * constructor walks the table once, rejecting malformed entries and recording the full pattern of
 * each named route, which namedLocation() later fills in. match() walks the same table depth
 * first, carrying the enclosing shells and the parameters found so far in one Walk, which
 * matchNodes() rolls back when a branch fails. Matches point at routes inside m_routes, so the
 * table must not change after construction.
 */
#include "routing/route_matcher.h"

#include "routing/query_builder.h"
#include "routing/uri.h"

#include <QSet>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace zelmo::routing {

namespace {

// The segments after the leading slash; "/" has none.
QList<QStringView> segmentsOf(QStringView absolutePath) {
    if (absolutePath.size() <= 1) {
        return {};
    }
    // Empty parts are kept: "/a//b" gives "a", "", "b", so a doubled slash cannot match a pattern
    // without one.
    return absolutePath.mid(1).split(u'/');
}

QList<QStringView> patternSegments(const QString& path) {
    return path.startsWith(u'/') ? segmentsOf(path) : QStringView(path).split(u'/');
}

QString joinPattern(const QString& base, const QString& path) {
    if (path.startsWith(u'/')) {
        return path;
    }
    // A base of "/" already ends in the separator, so "/" with child "member" gives "/member", not
    // "//member".
    return base.endsWith(u'/') ? base + path : base + u'/' + path;
}

bool isParameter(QStringView segment) { return segment.startsWith(u':'); }

[[noreturn]] void reject(const QString& message) { throw std::invalid_argument(message.toStdString()); }

}  // namespace

// The state of one match() call. The segments are views into the location's path, so the location
// must outlive the walk.
struct RouteMatcher::Walk {
    const Location& location;
    QList<QStringView> segments;
    std::vector<const ShellRoute*> shells;
    QHash<QString, QString> parameters;
    RouteMatch result;
};

RouteMatcher::RouteMatcher(std::vector<RouteNode> routes) : m_routes(std::move(routes)) {
    validate(m_routes, QString(), false);
}

void RouteMatcher::validate(const std::vector<RouteNode>& nodes, const QString& base, bool relative) {
    for (const RouteNode& node : nodes) {
        if (const auto* shell = std::get_if<ShellRoute>(&node)) {
            if (!shell->builder) {
                reject(u"A shell route under \"%1\" has no builder."_s.arg(base));
            }
            // A shell adds nothing to the path, so its children follow the same absolute or
            // relative rule as the shell's own siblings.
            validate(shell->routes, base, relative);
            continue;
        }
        const Route& route = std::get<Route>(node);
        // The comparison rejects both wrong cases at once: a leading slash where a relative path
        // is due, and none where an absolute one is.
        if (route.path.startsWith(u'/') == relative || route.path.isEmpty()) {
            reject(u"The route path \"%1\" under \"%2\" must be %3."_s.arg(route.path, base,
                                                                           relative ? u"relative"_s : u"absolute"_s));
        }
        if (!route.builder) {
            reject(u"The route \"%1\" has no builder."_s.arg(route.path));
        }
        const QString pattern = joinPattern(base, route.path);
        QSet<QStringView> parameters;
        for (const QStringView segment : segmentsOf(pattern)) {
            // Splitting "/a/" or "/a//b" yields an empty segment and is rejected here, while "/"
            // yields no segments and passes.
            if (segment.isEmpty() || segment == u":" || (isParameter(segment) && parameters.contains(segment))) {
                reject(u"The route pattern \"%1\" has an empty or repeated segment name."_s.arg(pattern));
            }
            if (isParameter(segment)) {
                parameters.insert(segment);
            }
        }
        if (!route.name.isEmpty()) {
            if (m_patternsByName.contains(route.name)) {
                reject(u"The route name \"%1\" is used twice."_s.arg(route.name));
            }
            m_patternsByName.insert(route.name, pattern);
        }
        validate(route.routes, pattern, true);
    }
}

RouteMatch RouteMatcher::match(const Location& location) const {
    if (!location.isValid()) {
        return RouteMatch{RouteState(location, RouteError{RouteError::Kind::InvalidLocation, location.problem()})};
    }
    QStringView path = location.path();
    // The size test keeps "/" from being shortened to an empty path.
    if (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    Walk walk{location, segmentsOf(path), {}, {}, {}};
    if (!matchNodes(m_routes, 0, QString(), walk)) {
        return RouteMatch{RouteState(
            location, RouteError{RouteError::Kind::NotFound, u"No route matches \"%1\"."_s.arg(location.path())})};
    }
    return std::move(walk.result);
}

// Tries the nodes against the segments from `position` on; earlier segments were consumed by the
// parent routes. On success walk.result is filled in; on failure the shells and parameters are as
// they were at the call.
bool RouteMatcher::matchNodes(const std::vector<RouteNode>& nodes, qsizetype position, const QString& base,
                              Walk& walk) const {
    for (const RouteNode& node : nodes) {
        if (const auto* shell = std::get_if<ShellRoute>(&node)) {
            walk.shells.push_back(shell);
            if (matchNodes(shell->routes, position, base, walk)) {
                return true;
            }
            walk.shells.pop_back();
            continue;
        }
        const Route& route = std::get<Route>(node);
        const QList<QStringView> pattern = patternSegments(route.path);
        // Skips patterns longer than what is left, which also keeps the segment index below in
        // range.
        if (position + pattern.size() > walk.segments.size()) {
            continue;
        }
        // A branch may store parameters before it fails deeper down, and they must not leak into
        // the next sibling's match.
        const QHash<QString, QString> parametersBefore = walk.parameters;
        bool matched = true;
        for (qsizetype i = 0; matched && i < pattern.size(); ++i) {
            const QStringView segment = walk.segments[position + i];
            if (!isParameter(pattern[i])) {
                matched = segment == pattern[i];
                continue;
            }
            const auto value = Uri::decodeComponent(segment);
            // A segment that does not decode makes this route fail to match, so the walk goes on
            // to the next one.
            matched = !segment.isEmpty() && value.has_value();
            if (matched) {
                walk.parameters.insert(pattern[i].mid(1).toString(), *value);
            }
        }
        const QString fullPattern = joinPattern(base, route.path);
        // A route matches only when it uses up every segment. For "/member/dashboard", the route
        // "/member" ends at 1 of 2 segments, so its children are tried from position 1.
        if (matched && position + pattern.size() == walk.segments.size()) {
            walk.result =
                RouteMatch{RouteState(walk.location, route.name, fullPattern, walk.parameters), &route, walk.shells};
            return true;
        }
        if (matched && matchNodes(route.routes, position + pattern.size(), fullPattern, walk)) {
            return true;
        }
        walk.parameters = parametersBefore;
    }
    return false;
}

QString RouteMatcher::namedLocation(const QString& name, const QHash<QString, QString>& pathParameters,
                                    const QList<Location::QueryItem>& query) const {
    const auto pattern = m_patternsByName.constFind(name);
    if (pattern == m_patternsByName.cend()) {
        reject(u"No route is called \"%1\"."_s.arg(name));
    }
    QString path;
    for (const QStringView segment : segmentsOf(*pattern)) {
        path += u'/';
        if (!isParameter(segment)) {
            path += segment;
            continue;
        }
        const auto value = pathParameters.constFind(segment.mid(1).toString());
        if (value == pathParameters.cend()) {
            reject(u"The route \"%1\" needs the parameter \"%2\"."_s.arg(name, segment.mid(1)));
        }
        path += Uri::encodeComponent(*value);
    }
    // The pattern "/" has no segments and leaves the path empty, so the slash is put back.
    QueryBuilder builder(path.isEmpty() ? u"/"_s : path);
    for (const auto& [key, value] : query) {
        builder.add(key, value);
    }
    return builder.location();
}

}  // namespace zelmo::routing
