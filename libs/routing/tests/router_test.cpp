/*
 * Drives a Router through its redirect guard and checks where each navigation ends, which
 * locations the guard was asked about and which were announced. A navigation asks the guard about
 * a location, follows its answers until it lets one pass, and then announces the result if it
 * changed. Loops, overlong chains, throwing guards and unmatched locations end in an error state
 * instead of an exception. The fixture records guard calls and announcements in two lists, and the
 * tests compare these with the expected order.
 */
#include "routing/query_builder.h"
#include "routing/router.h"
#include "routing/uri.h"

#include <gtest/gtest.h>

#include <QObject>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace zelmo::routing;

namespace {

// Stands for whatever state the guard follows (a session, an unlock timer).
class ChangeNotifier : public QObject {
    Q_OBJECT

signals:
    void changed();
};

QWidget* noPage(const RouteState&) { return nullptr; }

// The callbacks made here use the fixture's fields, so a router must not outlive the fixture; the
// tests hold it in a local variable, which goes first.
class RouterTest : public ::testing::Test {
protected:
    std::unique_ptr<Router> makeRouter(const QString& initialLocation = u"/"_s) {
        RouterOptions options;
        options.initialLocation = initialLocation;
        options.redirect = [this](const RouteState& state) {
            // Recorded before the guard runs, so a call that throws is in the list too.
            guarded.append(state.location().text());
            // The guard is looked up at each call; without one, every location passes.
            return guard ? guard(state) : std::nullopt;
        };
        auto router = std::make_unique<Router>(
            std::vector<RouteNode>{Route{u"/"_s, noPage}, Route{u"/login"_s, noPage}, Route{u"/splash"_s, noPage},
                                   Route{u"/a"_s, noPage}, Route{u"/b"_s, noPage}, Route{u"/c"_s, noPage},
                                   Route{u"/step/:n"_s, noPage}},
            std::move(options));
        // Connected only after the router exists, so the initial location can never show up in the
        // announced list.
        QObject::connect(router.get(), &Router::locationChanged,
                         [this, r = router.get()] { announced.append(r->currentLocation().text()); });
        return router;
    }

    // A fatal assertion cannot be used in a function that returns a value, so a missing error is
    // recorded as a failure and NotFound merely fills the return value.
    static RouteError::Kind errorKind(const Router& router) {
        EXPECT_TRUE(router.currentState().error().has_value());
        return router.currentState().error() ? router.currentState().error()->kind : RouteError::Kind::NotFound;
    }

    RedirectFunction guard;
    QStringList guarded;
    QStringList announced;
};

}  // namespace

TEST_F(RouterTest, FollowsRedirectChainsForTheInitialLocationAndEveryNavigation) {
    guard = [](const RouteState& state) -> std::optional<QString> {
        if (state.location().path() == u"/a") {
            return u"/b?via=a"_s;
        }
        if (state.location().path() == u"/b") {
            return u"/c"_s;
        }
        return std::nullopt;
    };
    auto router = makeRouter(u"/a"_s);
    EXPECT_EQ(router->currentLocation().text(), u"/c"_s);
    EXPECT_EQ(guarded, (QStringList{u"/a"_s, u"/b?via=a"_s, u"/c"_s}));

    // Moving to "/" first makes the second arrival at "/c" a change; from "/c" itself the chain
    // would end where it began and announce nothing.
    router->go(u"/"_s);
    router->go(u"/b"_s);
    EXPECT_EQ(router->currentLocation().text(), u"/c"_s);
    EXPECT_FALSE(router->currentState().error().has_value());
    // Only the end of a chain is announced, and only when it differs from what is shown.
    EXPECT_EQ(announced, (QStringList{u"/"_s, u"/c"_s}));
}

TEST_F(RouterTest, AllowsFiveRedirectsInOneNavigationAndGivesUpOnTheSixth) {
    int steps = 0;
    guard = [&steps](const RouteState& state) -> std::optional<QString> {
        // Locations without the parameter, such as the initial "/", give -1 and pass unredirected.
        const int n = state.pathParameter(u"n"_s).value_or(u"-1"_s).toInt();
        return n >= 0 && n < steps ? std::optional(u"/step/%1"_s.arg(n + 1)) : std::nullopt;
    };
    auto router = makeRouter();

    // The guard sends 0 to 1, 1 to 2 and so on up to 5, where 5 < 5 is false: five redirects, just
    // within the limit.
    steps = 5;
    router->go(u"/step/0"_s);
    EXPECT_EQ(router->currentLocation().text(), u"/step/5"_s);
    EXPECT_FALSE(router->currentState().error().has_value());

    // Now step 5 asks for step 6 as well, which is the sixth redirect.
    steps = 6;
    router->go(u"/step/0"_s);
    EXPECT_EQ(errorKind(*router), RouteError::Kind::TooManyRedirects);
    EXPECT_EQ(router->currentMatch().route, nullptr);
    EXPECT_TRUE(router->currentState().error()->message.contains(u"too many redirects"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(router->currentState().error()->message.contains(u"limit is 5"_s));
}

TEST_F(RouterTest, ARedirectLoopShowsTheErrorPageButRedirectingToItselfStays) {
    guard = [](const RouteState& state) -> std::optional<QString> {
        if (state.location().path() == u"/a") {
            return u"/b"_s;
        }
        if (state.location().path() == u"/b") {
            return u"/a"_s;
        }
        // Answering with the very location asked about counts as letting it pass, so a guard may
        // name its target without first checking whether it is already there.
        return state.location().text();
    };
    auto router = makeRouter();
    EXPECT_EQ(router->currentLocation().text(), u"/"_s);
    EXPECT_FALSE(router->currentState().error().has_value());

    router->go(u"/a"_s);
    EXPECT_EQ(errorKind(*router), RouteError::Kind::RedirectLoop);
    EXPECT_TRUE(router->currentState().error()->message.contains(u"/a -> /b -> /a"_s));
    // The guard was asked about "/", "/a" and "/b". The return to "/a" is recognised as a loop
    // before the guard is asked about it again.
    EXPECT_EQ(guarded.size(), 3);
}

// The guard comes before the NotFound verdict: a signed-out user who asks for an unknown location
// is sent to the login page and does not learn that it does not exist. Only when the guard lets
// the location pass does the error appear, and the location stays the one asked for.
TEST_F(RouterTest, GuardSeesLocationsThatMatchNoRouteAndAFailingGuardShowsTheErrorPage) {
    bool signedIn = false;
    guard = [&signedIn](const RouteState& state) -> std::optional<QString> {
        if (state.location().path() == u"/c") {
            throw std::runtime_error("no session");
        }
        return !signedIn && state.location().path() != u"/login" ? std::optional(u"/login"_s) : std::nullopt;
    };
    auto router = makeRouter();
    router->go(u"/nowhere/at/all"_s);
    EXPECT_EQ(router->currentLocation().text(), u"/login"_s);
    EXPECT_EQ(guarded.mid(guarded.size() - 2), (QStringList{u"/nowhere/at/all"_s, u"/login"_s}));

    signedIn = true;
    router->go(u"/nowhere/at/all"_s);
    EXPECT_EQ(errorKind(*router), RouteError::Kind::NotFound);
    EXPECT_EQ(router->currentLocation().text(), u"/nowhere/at/all"_s);

    router->go(u"/c"_s);
    EXPECT_EQ(errorKind(*router), RouteError::Kind::RedirectFailed);
    // The text of the exception is carried into the error message.
    EXPECT_TRUE(router->currentState().error()->message.contains(u"no session"_s));
}

TEST_F(RouterTest, ReRunsTheGuardForTheCurrentLocationWhenTheRefreshSignalFires) {
    bool signedIn = true;
    guard = [&signedIn](const RouteState& state) -> std::optional<QString> {
        return !signedIn && state.location().path() != u"/login" ? std::optional(u"/login"_s) : std::nullopt;
    };
    auto router = makeRouter(u"/a?x=1"_s);
    ChangeNotifier notifier;
    router->refreshOn(&notifier, &ChangeNotifier::changed);

    emit notifier.changed();
    // Once for the initial location and once for the signal, both times with the query intact.
    EXPECT_EQ(guarded, (QStringList{u"/a?x=1"_s, u"/a?x=1"_s}));
    // The second run ended at the same location, so listeners hear nothing.
    EXPECT_TRUE(announced.isEmpty());

    signedIn = false;
    // Changing what the guard depends on moves nothing by itself; the signal has to follow.
    EXPECT_EQ(router->currentLocation().text(), u"/a?x=1"_s);
    emit notifier.changed();
    EXPECT_EQ(router->currentLocation().text(), u"/login"_s);
    EXPECT_EQ(announced, QStringList{u"/login"_s});
}

// While restoring, the guard parks the wanted location in the "from" value of "/splash";
// afterwards it takes it out again and redirects there. "/splash" itself must pass during the
// first phase, or the parking would redirect to itself with an ever longer value.
TEST_F(RouterTest, ALocationCarriedInAQueryValueComesBackUnchanged) {
    bool restoring = true;
    guard = [&restoring](const RouteState& state) -> std::optional<QString> {
        const QString path = state.location().path();
        if (restoring) {
            return path == u"/splash"
                       ? std::nullopt
                       : std::optional(QueryBuilder(u"/splash"_s).add(u"from"_s, state.location().text()).location());
        }
        if (path == u"/splash") {
            return state.location().queryParameter(u"from"_s).value_or(u"/"_s);
        }
        return std::nullopt;
    };
    auto router = makeRouter(u"/splash"_s);
    router->go(u"/a?to=%2B1%20555&q=%26"_s);
    // The wanted location was already encoded, so its escapes are escaped once more: "%2B" becomes
    // "%252B". Decoding the value once gives "%2B" back, not "+".
    EXPECT_EQ(router->currentLocation().text(), u"/splash?from=%2Fa%3Fto%3D%252B1%2520555%26q%3D%2526"_s);

    restoring = false;
    router->refresh();
    EXPECT_EQ(router->currentLocation().text(), u"/a?to=%2B1%20555&q=%26"_s);
    EXPECT_EQ(router->currentLocation().queryParameter(u"to"_s), u"+1 555"_s);
    EXPECT_EQ(router->currentLocation().queryParameter(u"q"_s), u"&"_s);
}

TEST_F(RouterTest, NavigationAskedForWhileAnnouncingRunsAfterTheCurrentOne) {
    auto router = makeRouter();
    QStringList seenBySecondListener;
    QObject::connect(router.get(), &Router::locationChanged, [&] {
        if (router->currentLocation().text() == u"/b") {
            router->go(u"/c"_s);
            // Asking for a refresh on top of the queued navigation must not produce a further
            // announcement.
            router->refresh();
        }
    });
    QObject::connect(router.get(), &Router::locationChanged,
                     [&] { seenBySecondListener.append(router->currentLocation().text()); });

    router->go(u"/b"_s);
    EXPECT_EQ(router->currentLocation().text(), u"/c"_s);
    // Every listener saw "/b" before any saw "/c".
    EXPECT_EQ(announced, (QStringList{u"/b"_s, u"/c"_s}));
    // This list is the telling one. Listeners run in the order they were connected, so a nested
    // navigation to "/c" would have finished before this listener heard of "/b", and it would have
    // read "/c" twice.
    EXPECT_EQ(seenBySecondListener, (QStringList{u"/b"_s, u"/c"_s}));
}

#include "router_test.moc"
