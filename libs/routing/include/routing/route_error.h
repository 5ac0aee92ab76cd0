#pragma once

#include <QString>

namespace zelmo::routing {

// Why the router shows its error page instead of a route's screen.
struct RouteError {
    enum class Kind {
        NotFound,          // no route matches the path
        InvalidLocation,   // not an absolute path, or a query that does not decode
        TooManyRedirects,  // the guard kept redirecting past the limit
        RedirectLoop,      // the guard sent a navigation back to a location it had already left
        RedirectFailed,    // the guard threw
    };

    Kind kind;
    QString message;
};

}  // namespace zelmo::routing
