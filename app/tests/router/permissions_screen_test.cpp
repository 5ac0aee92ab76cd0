/*
 * Checks the permissions page: which switches it shows for stored and built-in access, who may
 * turn them, and how it moves between loading, loaded and failed. The router fixture supplies the
 * overrides, their delay and failure, and a clock that the tests advance by hand, so a load
 * finishes exactly when a test lets it. Overrides and delay are set before open(), which signs in,
 * creates the view and navigates to the page. Helpers then find rows and buttons and condense a
 * row's switches into a short string.
 */
#include "router_fixture.h"

#include "features/permissions/presentation/permissions_screen.h"
#include "features/permissions/presentation/widgets/permission_group.h"
#include "features/permissions/presentation/widgets/permission_row.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/table_skeleton.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace zelmo;

namespace {

class PermissionsScreenTest : public test::RouterFixture {
protected:
    PermissionsScreen& open(const char* role) {
        signIn(role);
        if (QString::fromLatin1(role) != u"super_admin") {
            // Only super admins reach the page by default; let this role in to see what it gets.
            RouteOverrides opened = overrides;
            // Changes the entry for this one path in a copy, so overrides a test has set for other
            // paths stay in force.
            opened[QStringLiteral("/permissions")] = {AppRole::fromWire(QString::fromLatin1(role))};
            setOverrides(opened);
        }
        view();
        // An ASSERT cannot be used in a function that returns a value, so a wrong location is
        // recorded here without leaving open().
        EXPECT_EQ(go("/permissions"), "/permissions");
        return *qobject_cast<PermissionsScreen*>(view().page());
    }

    static PermissionRow* row(const PermissionsScreen& screen, const QString& path) {
        for (PermissionGroup* group : screen.groups()) {
            for (PermissionRow* candidate : group->rows()) {
                if (candidate->entry().path == path) {
                    return candidate;
                }
            }
        }
        // Records the failure with the path, since the null returned next says nothing about which
        // row was missing.
        ADD_FAILURE() << "no row for " << path.toStdString();
        return nullptr;
    }

    static QPushButton* button(const QWidget& parent, const QString& text) {
        for (QPushButton* candidate : parent.findChildren<QPushButton*>()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // One letter per role column: "1" on, "0" off; upper case "L" / "l" for a switch that cannot be turned.
    static QString switches(const PermissionsScreen& screen, const QString& path) {
        QString shown;
        for (const AppRole role : PermissionRow::roleColumns()) {
            const QCheckBox* box = row(screen, path)->switchFor(role);
            // Upper or lower case keeps the checked state readable for locked switches too. "L110"
            // reads: first column on and locked, second and third on, fourth off, the last three
            // free to turn.
            shown += box->isEnabled() ? (box->isChecked() ? u'1' : u'0') : (box->isChecked() ? u'L' : u'l');
        }
        return shown;
    }
};

TEST_F(PermissionsScreenTest, SwitchesShowTheStoredAccessOrElseTheBuiltInOne) {
    // An empty set is not the same as no entry: /reports is closed to every role and reads "0000",
    // while /leads names agent alone and reads "0010", agent being the third column.
    overrides = {{QStringLiteral("/reports"), {}}, {QStringLiteral("/leads"), {AppRole::agent}}};
    PermissionsScreen& screen = open("super_admin");

    const std::pair<const char*, const char*> expected[] = {
        // Built-in access; a super admin can never be shut out of these four.
        {"/", "L110"},
        {"/users", "L000"},
        {"/profile", "L111"},
        {"/calling", "1111"},
        {"/call-history", "1111"},
        {"/zelmo-clients", "1100"},
        {"/my-payslips", "1110"},
        // Stored rows replace the built-in access of their path whole.
        {"/reports", "0000"},
        {"/leads", "0010"},
    };
    for (const auto& [path, shown] : expected) {
        EXPECT_EQ(switches(screen, QString::fromLatin1(path)), QString::fromLatin1(shown)) << path;
    }
}

TEST_F(PermissionsScreenTest, OnlySuperAdminsCanTurnTheSwitches) {
    PermissionsScreen& screen = open("admin");
    // The letters still show the access in force: on for the first two columns, off for the
    // others, with no 0 or 1 because an admin can turn none of them.
    EXPECT_EQ(switches(screen, QStringLiteral("/reports")), "LLll");
    EXPECT_EQ(switches(screen, QStringLiteral("/")), "LLLl");
}

TEST_F(PermissionsScreenTest, LoadingFailingAndReloading) {
    // Has to be set before open(), which starts the first load; the load then stays pending until
    // the clock is advanced.
    overrideDelay = 1s;
    PermissionsScreen& screen = open("super_admin");
    // isVisibleTo() asks whether the part would show if the screen did, so the test does not
    // depend on the window being visible.
    const auto shown = [&screen](const QWidget* part) { return part->isVisibleTo(&screen); };
    auto* skeleton = screen.findChild<TableSkeleton*>();
    // The groups exist before the load ends, so their common parent can be looked up now and
    // watched through all states.
    QWidget* groups = screen.groups().front()->parentWidget();
    EXPECT_TRUE(shown(skeleton));
    EXPECT_FALSE(shown(groups));

    clock.advance(1s);
    EXPECT_FALSE(shown(skeleton));
    EXPECT_TRUE(shown(groups));

    // A reload keeps the loaded groups on screen.
    const int loads = overrideLoads;
    button(screen, QStringLiteral("Refresh"))->click();
    EXPECT_EQ(overrideLoads, loads + 1);
    EXPECT_TRUE(shown(groups));
    EXPECT_FALSE(shown(skeleton));

    // Lets the pending reload finish first, so that the failure set next applies to a new load.
    clock.advance(1s);
    failOverrides = true;
    button(screen, QStringLiteral("Refresh"))->click();
    clock.advance(1s);
    auto* error = screen.findChild<EmptyState*>();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(shown(error));
    EXPECT_FALSE(shown(groups));

    failOverrides = false;
    button(*error, QStringLiteral("Try again"))->click();
    clock.advance(1s);
    // Widgets released with deleteLater() stay children until their deferred delete event is
    // handled; sending it here lets the search below find none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown(groups));
    EXPECT_EQ(screen.findChildren<EmptyState*>().size(), 0);
}

}  // namespace
