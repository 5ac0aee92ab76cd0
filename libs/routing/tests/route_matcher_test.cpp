/*
 * Checks how RouteMatcher turns a table of nested routes and shells into matches, builds locations
 * back from route names, and refuses malformed tables. A match carries the route, the shells
 * around it and a state with the pattern, the parameters and any error. No match is reported as an
 * error in the state together with a null route, not as an exception; exceptions are kept for bad
 * tables and for bad arguments to namedLocation.
 */
#include "routing/route_matcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace zelmo::routing;

namespace {

// Matching never builds anything, so the builders only have to exist.
QWidget* noPage(const RouteState&) { return nullptr; }
RouteShell* noShell(const RouteState&) { return nullptr; }

// Covers the shapes the tests need: routes outside any shell, child routes whose patterns extend
// the parent's, and a shell within a shell. Shells add nothing to the path, so "/admin/members"
// carries its full pattern although it sits two shells deep.
std::vector<RouteNode> table() {
    return {
        Route{u"/login"_s, noPage},
        Route{u"/member"_s,
              noPage,
              u"member"_s,
              {Route{u"dashboard"_s, noPage}, Route{u":section/:id"_s, noPage, u"member-item"_s}}},
        ShellRoute{noShell,
                   {
                       Route{u"/"_s, noPage, u"home"_s},
                       Route{u"/contacts"_s, noPage, u"contacts"_s, {Route{u":id"_s, noPage, u"contact"_s}}},
                       ShellRoute{noShell, {Route{u"/admin/members"_s, noPage}}},
                   }},
    };
}

}  // namespace

// Literal segments are compared as written: case counts, and "/l%6Fgin" is not "/login" although
// it decodes to it. The path is split before parameters are decoded, so "a%2Fb" is one segment
// with the value "a/b", while "a/b" is two and matches nothing. One trailing slash is tolerated,
// two are not. A parameter that cannot be decoded, such as "%ZZ", makes the route not match.
TEST(RouteMatcher, MatchesSegmentsExactlyAndDecodesOnlyParameters) {
    const RouteMatcher matcher(table());
    const struct {
        QString location;
        QString pattern;  // empty: nothing matches
        std::size_t shells;
        QHash<QString, QString> parameters;
    } cases[] = {
        {u"/"_s, u"/"_s, 1, {}},
        {u"/?x=1"_s, u"/"_s, 1, {}},
        {u"/login"_s, u"/login"_s, 0, {}},
        {u"/login/"_s, u"/login"_s, 0, {}},
        {u"/login//"_s, {}, 0, {}},
        {u"/Login"_s, {}, 0, {}},
        {u"/l%6Fgin"_s, {}, 0, {}},
        {u"/login/extra"_s, {}, 0, {}},
        {u"/contacts?to=%2B1"_s, u"/contacts"_s, 1, {}},
        {u"/contacts/42"_s, u"/contacts/:id"_s, 1, {{u"id"_s, u"42"_s}}},
        {u"/contacts/a%2Fb"_s, u"/contacts/:id"_s, 1, {{u"id"_s, u"a/b"_s}}},
        {u"/contacts/a/b"_s, {}, 0, {}},
        {u"/contacts/%C3%A9+1"_s, u"/contacts/:id"_s, 1, {{u"id"_s, u"é+1"_s}}},
        {u"/contacts/%ZZ"_s, {}, 0, {}},
        {u"/member/dashboard"_s, u"/member/dashboard"_s, 0, {}},
        {u"/member/leads/7"_s, u"/member/:section/:id"_s, 0, {{u"section"_s, u"leads"_s}, {u"id"_s, u"7"_s}}},
        {u"/member/leads"_s, {}, 0, {}},
        {u"/admin/members"_s, u"/admin/members"_s, 2, {}},
        {u"/admin"_s, {}, 0, {}},
        {u"/nowhere"_s, {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        const RouteMatch match = matcher.match(Location::parse(c.location));
        // The state keeps the requested location even when nothing matched, so an error page can
        // name it.
        EXPECT_EQ(match.state.location().text(), c.location);
        EXPECT_EQ(match.state.pattern(), c.pattern);
        EXPECT_EQ(match.shells.size(), c.shells);
        EXPECT_EQ(match.state.pathParameters(), c.parameters);
        EXPECT_EQ(match.route != nullptr, !c.pattern.isEmpty());
        if (c.pattern.isEmpty()) {
            // An assertion that stops the test, because the next line reads through the optional.
            ASSERT_TRUE(match.state.error().has_value());
            EXPECT_EQ(match.state.error()->kind, RouteError::Kind::NotFound);
        } else {
            EXPECT_FALSE(match.state.error().has_value());
        }
    }
}

TEST(RouteMatcher, ShellsAreListedOutermostFirstAndInvalidLocationsAreErrors) {
    const RouteMatcher matcher(table());
    const RouteMatch nested = matcher.match(Location::parse(u"/admin/members"_s));
    const RouteMatch home = matcher.match(Location::parse(u"/"_s));
    ASSERT_EQ(nested.shells.size(), 2u);
    // Both locations share the outer shell, and it must compare equal in both matches for a view
    // to recognise it and keep it. The inner shell has to differ from it.
    EXPECT_EQ(nested.shells[0], home.shells[0]);
    EXPECT_NE(nested.shells[1], home.shells[0]);

    const RouteMatch invalid = matcher.match(Location::parse(u"contacts"_s));
    EXPECT_EQ(invalid.route, nullptr);
    ASSERT_TRUE(invalid.state.error().has_value());
    EXPECT_EQ(invalid.state.error()->kind, RouteError::Kind::InvalidLocation);
}

// The round trip is the point: the "/", the space and the "?" in the id, and the "&" and "=" in
// the tab value, are escaped on the way out and come back as the same values after parsing and
// matching.
TEST(RouteMatcher, NamedLocationsEncodeParametersSoTheyStayOneSegment) {
    const RouteMatcher matcher(table());
    const QString location =
        matcher.namedLocation(u"contact"_s, {{u"id"_s, u"a/b c?"_s}}, {{u"tab"_s, u"notes&x=1"_s}});
    EXPECT_EQ(location, u"/contacts/a%2Fb%20c%3F?tab=notes%26x%3D1"_s);

    const RouteMatch match = matcher.match(Location::parse(location));
    EXPECT_EQ(match.state.name(), u"contact"_s);
    EXPECT_EQ(match.state.pathParameter(u"id"_s), u"a/b c?"_s);
    EXPECT_EQ(match.state.location().queryParameter(u"tab"_s), u"notes&x=1"_s);

    EXPECT_EQ(matcher.namedLocation(u"home"_s), u"/"_s);
    EXPECT_THROW(matcher.namedLocation(u"nothing"_s), std::invalid_argument);
    // The pattern "/member/:section/:id" also needs a section, and a missing parameter is refused
    // instead of leaving a gap in the path.
    EXPECT_THROW(matcher.namedLocation(u"member-item"_s, {{u"id"_s, u"1"_s}}), std::invalid_argument);
}

TEST(RouteMatcher, RefusesMalformedTables) {
    // Each table is built by a function so that it is made inside EXPECT_THROW; an exception
    // thrown while building the routes counts just like one from the matcher.
    const std::function<std::vector<RouteNode>()> tables[] = {
        [] {
            // A top-level pattern has to start with "/".
            return std::vector<RouteNode>{Route{u"contacts"_s, noPage}};
        },
        [] {
            // A shell adds no path, so a route directly inside a top-level shell is held to the
            // same rule.
            return std::vector<RouteNode>{ShellRoute{noShell, {Route{u"contacts"_s, noPage}}}};
        },
        [] {
            // A child pattern is relative to its parent and must not start with "/".
            return std::vector<RouteNode>{Route{u"/member"_s, noPage, {}, {Route{u"/dashboard"_s, noPage}}}};
        },
        [] {
            return std::vector<RouteNode>{Route{u"/member"_s, noPage, {}, {Route{QString(), noPage}}}};
        },
        [] {
            return std::vector<RouteNode>{Route{u"/contacts/"_s, noPage}};
        },
        [] {
            return std::vector<RouteNode>{Route{u"/a//b"_s, noPage}};
        },
        [] {
            // A parameter needs a name after the colon.
            return std::vector<RouteNode>{Route{u"/a/:"_s, noPage}};
        },
        [] {
            // The joined pattern would be "/a/:id/b/:id", where one name would stand for two
            // values.
            return std::vector<RouteNode>{Route{u"/a/:id"_s, noPage, {}, {Route{u"b/:id"_s, noPage}}}};
        },
        [] {
            // A route without a builder is refused when the table is made, not when it is first
            // shown.
            return std::vector<RouteNode>{Route{u"/a"_s, ScreenBuilder()}};
        },
        [] {
            return std::vector<RouteNode>{ShellRoute{ShellBuilder(), {Route{u"/a"_s, noPage}}}};
        },
        [] {
            // Names are looked up over the whole table, so a duplicate would make namedLocation
            // ambiguous.
            return std::vector<RouteNode>{Route{u"/a"_s, noPage, u"same"_s}, Route{u"/b"_s, noPage, u"same"_s}};
        },
    };
    for (std::size_t i = 0; i < std::size(tables); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(RouteMatcher{tables[i]()}, std::invalid_argument);
    }
}
