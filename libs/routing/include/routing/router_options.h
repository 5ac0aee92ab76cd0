#pragma once

#include "routing/route_error.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zelmo::routing {

class RouteState;

// Returns the location to go to instead of the given one, or none to stay (returning the given
// location itself also means stay).
using RedirectFunction = std::function<std::optional<QString>(const RouteState&)>;
// Builds the page for a location that cannot be shown; it is shown without any shell.
using ErrorPageBuilder = std::function<QWidget*(const RouteState&, const RouteError&)>;

struct RouterOptions {
    QString initialLocation = QStringLiteral("/");
    // Run for every location a navigation reaches, matched or not, and again for the current
    // location on every refresh.
    RedirectFunction redirect = {};
    // Without one, the router view shows the error's message.
    ErrorPageBuilder errorBuilder = {};
    // Redirects allowed in one navigation; one more shows the error page.
    int redirectLimit = 5;
};

}  // namespace zelmo::routing
