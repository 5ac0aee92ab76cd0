#pragma once

#include <QString>

#include <functional>
#include <variant>
#include <vector>

class QWidget;

namespace zelmo::routing {

class RouteShell;
class RouteState;
struct Route;
struct ShellRoute;

// One entry of a route table. Route and ShellRoute nest inside each other, so they share a header.
using RouteNode = std::variant<Route, ShellRoute>;

// Builds a route's page for a matched location. The router hands the page to its view, which owns it.
using ScreenBuilder = std::function<QWidget*(const RouteState&)>;
// Builds the frame around the pages of a shell route's children.
using ShellBuilder = std::function<RouteShell*(const RouteState&)>;

// A path pattern and its page. Segments starting with ":" are parameters ("/contacts/:id"); every
// other segment matches exactly, case and percent-encoding included. Top-level routes and the
// children of a top-level shell have absolute paths; the children of a Route have paths relative to
// it ("/member" with child "dashboard" is "/member/dashboard"), and a child's page replaces its
// parent's: no stack of pages is kept.
struct Route {
    QString path;
    ScreenBuilder builder;
    QString name = {};
    std::vector<RouteNode> routes = {};
};

// A frame shared by its child routes. The shell's widget stays on screen while navigation moves
// between its descendants and is handed each new page (RouteShell::setPage); it matches no path
// of its own.
struct ShellRoute {
    ShellBuilder builder;
    std::vector<RouteNode> routes = {};
};

}  // namespace zelmo::routing
