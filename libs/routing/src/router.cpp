/*
 * Moves the current match from one location to the next. go() and refresh() both lead to
 * navigate(), which has resolve() follow the guard's redirects to a final match, stores it and
 * announces it. Requests arriving meanwhile are only noted, and navigate() handles them in its
 * loop, so navigations never nest.
 */
#include "routing/router.h"

#include <QScopeGuard>
#include <QStringList>

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace zelmo::routing {

namespace {

bool sameOutcome(const RouteMatch& a, const RouteMatch& b) {
    const auto errorKind = [](const RouteMatch& match) {
        return match.state.error() ? std::optional(match.state.error()->kind) : std::nullopt;
    };
    // Only the error's kind is compared, not its message. An equal outcome emits no signal, so a
    // refresh that changes nothing leaves the shown page alone.
    return a.state.location().text() == b.state.location().text() && a.route == b.route && a.shells == b.shells &&
           errorKind(a) == errorKind(b);
}

RouteMatch refused(const RouteMatch& match, RouteError::Kind kind, const QString& message) {
    return RouteMatch{RouteState(match.state.location(), RouteError{kind, message})};
}

}  // namespace

Router::Router(std::vector<RouteNode> routes, RouterOptions options, QObject* parent)
    : QObject(parent), m_matcher(std::move(routes)), m_options(std::move(options)) {
    // No signal is emitted for the initial location; observers read currentMatch() instead.
    m_current = resolve(m_options.initialLocation);
}

void Router::go(const QString& location) {
    if (m_navigating) {
        // A later request overwrites an earlier one, so only the last go() made during a
        // navigation is carried out.
        m_pendingLocation = location;
        return;
    }
    navigate(location);
}

void Router::refresh() {
    if (m_navigating) {
        m_pendingRefresh = true;
        return;
    }
    navigate(currentLocation().text());
}

void Router::navigate(const QString& target) {
    m_navigating = true;
    // Runs on every exit, exceptions included; otherwise m_navigating would stay set and later
    // calls would only be queued.
    const auto finished = qScopeGuard([this] {
        m_navigating = false;
        m_pendingLocation.reset();
        m_pendingRefresh = false;
    });
    QString next = target;
    for (;;) {
        RouteMatch match = resolve(next);
        if (!sameOutcome(match, m_current)) {
            // Stored before the signal, because handlers read the new state through the router.
            m_current = std::move(match);
            emit locationChanged();
        }
        // A navigation asked for meanwhile runs the guard anyway, so it covers a pending refresh.
        if (m_pendingLocation) {
            next = *std::exchange(m_pendingLocation, std::nullopt);
        } else if (m_pendingRefresh) {
            next = currentLocation().text();
        } else {
            return;
        }
        m_pendingRefresh = false;
    }
}

RouteMatch Router::resolve(QString target) const {
    QStringList visited;
    for (;;) {
        RouteMatch match = m_matcher.match(Location::parse(target));
        if (!m_options.redirect) {
            return match;
        }
        std::optional<QString> next;
        try {
            next = m_options.redirect(match.state);
        } catch (const std::exception& error) {
            return refused(match, RouteError::Kind::RedirectFailed,
                           u"The redirect for \"%1\" failed: %2"_s.arg(target, QString::fromUtf8(error.what())));
        }
        if (!next || *next == target) {
            return match;
        }
        visited.append(target);
        const QString chain = visited.join(u" -> "_s) + u" -> "_s + *next;
        if (visited.contains(*next)) {
            return refused(match, RouteError::Kind::RedirectLoop, u"Redirect loop: %1"_s.arg(chain));
        }
        // `visited` holds one entry per redirect so far. With a limit of 5, the fifth gives size 5
        // and is followed, and the sixth is refused.
        if (visited.size() > m_options.redirectLimit) {
            return refused(
                match, RouteError::Kind::TooManyRedirects,
                u"Too many redirects (the limit is %1): %2"_s.arg(QString::number(m_options.redirectLimit), chain));
        }
        target = *std::move(next);
    }
}

}  // namespace zelmo::routing
