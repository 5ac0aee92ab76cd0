#pragma once

#include "routing/route.h"
#include "routing/route_state.h"

#include <vector>

namespace zelmo::routing {

// The outcome of resolving one location: the route whose page to show, inside the shells that
// enclose it (outermost first), or no route and an error in the state.
struct RouteMatch {
    RouteState state;
    const Route* route = nullptr;
    std::vector<const ShellRoute*> shells = {};
};

}  // namespace zelmo::routing
