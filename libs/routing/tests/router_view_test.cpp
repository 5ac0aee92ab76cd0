/*
 * Checks how RouterView turns the router's current match into widgets: shells on the outside, the
 * page in the innermost one. When the location changes, shells common to the old and new match are
 * kept and handed new content, while the rest is hidden at once and deleted later. The tests hold
 * widgets through QPointer, which becomes null on deletion, to tell these two stages apart.
 * Deferred deletions happen only when a test asks for them.
 */
#include "routing/router_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace zelmo::routing;

namespace {

// Keeps what it was handed last and the location of every call, so a test can tell a shell that
// was kept from a fresh one by the length of its list.
class RecordingShell : public RouteShell {
public:
    explicit RecordingShell(QString kind) : kind(std::move(kind)) { new QVBoxLayout(this); }

    void setPage(QWidget* page, const RouteState& state) override {
        // Adding the page to the layout also makes it a child of the shell. The previous page is
        // left alone here, as retiring it is up to the view.
        layout()->addWidget(page);
        shown = page;
        locations.append(state.location().text());
    }

    QString kind;
    QPointer<QWidget> shown;
    QStringList locations;
};

QWidget* labelPage(const RouteState& state) { return new QLabel(state.location().text()); }

QString textOf(const QWidget* page) {
    const auto* label = qobject_cast<const QLabel*>(page);
    return label ? label->text() : QString();
}

// deleteLater only posts an event, and no event loop runs in these tests, so the deletions are
// delivered by hand at a chosen moment.
void deleteRetiredWidgets() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class RouterViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RouterOptions options;
        options.errorBuilder = [this](const RouteState& state, const RouteError& error) {
            errors.append({state.location().text(), error.kind});
            return new QLabel(u"error"_s);
        };
        const ShellBuilder shell = [](const RouteState&) { return new RecordingShell(u"outer"_s); };
        const ShellBuilder adminShell = [](const RouteState&) { return new RecordingShell(u"admin"_s); };
        router = std::make_unique<Router>(
            std::vector<RouteNode>{
                Route{u"/login"_s, labelPage},
                Route{u"/bounce"_s,
                      [this](const RouteState& state) {
                          // Navigates in the middle of a build, before the view has received the
                          // page it is asking for.
                          router->go(u"/contacts"_s);
                          return labelPage(state);
                      }},
                ShellRoute{
                    shell,
                    {Route{u"/"_s, labelPage}, Route{u"/contacts"_s, labelPage},
                     ShellRoute{adminShell, {Route{u"/admin/a"_s, labelPage}, Route{u"/admin/b"_s, labelPage}}}}},
            },
            std::move(options));
        view = std::make_unique<RouterView>(*router);
    }

    RecordingShell* shellAt(std::size_t level) const {
        const auto shells = view->shells();
        // The cast holds because both shell builders in SetUp create a RecordingShell. A level
        // that is not there gives null.
        return level < shells.size() ? static_cast<RecordingShell*>(shells[level]) : nullptr;
    }

    // Declared before the view so that it is destroyed after it; the view was built on a reference
    // to this router.
    std::unique_ptr<Router> router;
    std::unique_ptr<RouterView> view;
    QList<std::pair<QString, RouteError::Kind>> errors;
};

}  // namespace

TEST_F(RouterViewTest, KeepsAShellAcrossItsChildRoutesAndHandsItEachNewPage) {
    QPointer<RecordingShell> outer = shellAt(0);
    ASSERT_TRUE(outer);
    EXPECT_EQ(view->shells().size(), 1u);
    EXPECT_EQ(outer->shown, view->page());
    EXPECT_EQ(textOf(view->page()), u"/"_s);

    QPointer<QWidget> home = view->page();
    router->go(u"/contacts?to=%2B1"_s);
    EXPECT_EQ(shellAt(0), outer);
    EXPECT_EQ(textOf(outer->shown), u"/contacts?to=%2B1"_s);
    EXPECT_EQ(outer->locations, (QStringList{u"/"_s, u"/contacts?to=%2B1"_s}));
    // The old page is hidden but still alive at this point, so code running inside it during the
    // navigation does not lose its object.
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isHidden());
    deleteRetiredWidgets();
    EXPECT_FALSE(home);

    router->go(u"/admin/a"_s);
    QPointer<RecordingShell> admin = shellAt(1);
    ASSERT_TRUE(admin);
    EXPECT_EQ(shellAt(0), outer);
    // To the outer shell, the inner shell is the page; the real page goes to the innermost one
    // only.
    EXPECT_EQ(outer->shown, admin.data());
    EXPECT_EQ(admin->shown, view->page());

    router->go(u"/admin/b"_s);
    // Moving between two routes of the same inner shell replaces the page and keeps both shells.
    EXPECT_EQ(shellAt(1), admin);
    EXPECT_EQ(textOf(admin->shown), u"/admin/b"_s);

    router->go(u"/contacts"_s);
    EXPECT_EQ(view->shells().size(), 1u);
    EXPECT_EQ(outer->shown, view->page());
    deleteRetiredWidgets();
    // Leaving the inner shell's routes retires it, while the outer shell stays and takes the page
    // directly.
    EXPECT_FALSE(admin);

    router->go(u"/login"_s);
    EXPECT_TRUE(view->shells().empty());
    // Without any shell the page is a direct child of the view.
    EXPECT_EQ(view->page()->parentWidget(), view.get());
    deleteRetiredWidgets();
    EXPECT_FALSE(outer);

    router->go(u"/"_s);
    ASSERT_NE(shellAt(0), nullptr);
    // A single entry shows that this is a new shell and not the earlier one brought back.
    EXPECT_EQ(shellAt(0)->locations, QStringList{u"/"_s});
}

// "/contacts/unknown" resembles a route inside the outer shell, but an error belongs to no route,
// so the shell goes as well. The list also shows that the error builder ran exactly once.
TEST_F(RouterViewTest, ShowsTheErrorPageWithoutAnyShell) {
    QPointer<RecordingShell> outer = shellAt(0);
    router->go(u"/contacts/unknown"_s);
    EXPECT_TRUE(view->shells().empty());
    EXPECT_EQ(textOf(view->page()), u"error"_s);
    EXPECT_EQ(errors,
              (QList<std::pair<QString, RouteError::Kind>>{{u"/contacts/unknown"_s, RouteError::Kind::NotFound}}));
    deleteRetiredWidgets();
    EXPECT_FALSE(outer);
}

TEST_F(RouterViewTest, APageThatNavigatesWhileBeingBuiltIsReplacedAfterwards) {
    router->go(u"/bounce"_s);
    EXPECT_EQ(router->currentLocation().text(), u"/contacts"_s);
    ASSERT_NE(shellAt(0), nullptr);
    EXPECT_EQ(textOf(view->page()), u"/contacts"_s);
    EXPECT_EQ(shellAt(0)->shown, view->page());
    // Everything retired on the way (the first shell with its page, the bouncing page) is hidden at
    // once and gone after the deferred deletions.
    for (QLabel* label : view->findChildren<QLabel*>()) {
        // The view itself is never shown here, so isVisible would be false for every label.
        // isVisibleTo asks whether the label would appear if the view did, and it also covers
        // labels hidden through a retired shell.
        EXPECT_EQ(label->isVisibleTo(view.get()), label == view->page()) << label->text().toStdString();
    }
    deleteRetiredWidgets();
    EXPECT_EQ(view->findChildren<QLabel*>(), QList<QLabel*>{static_cast<QLabel*>(view->page())});
}
