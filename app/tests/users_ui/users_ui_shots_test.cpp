/*
 * Puts the users page and its dialogs into one state after another and writes an image of each.
 * The fixture fills the rows first, a test then opens the page with openUsers, and dialogs are
 * reached after that, through form() or through signals emitted on the table. Pictures are written
 * by save(), which settles the interface beforehand. The theme belongs to the application and not
 * to a test, so it is set back to light after use. Dialogs are looked up by type, so one is closed
 * before the next is opened.
 */
#include "../widgets/ui_shot.h"
#include "users_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/users/presentation/user_form_dialog.h"
#include "features/users/presentation/users_screen.h"
#include "features/users/presentation/users_table.h"
#include "features/users/presentation/widgets/user_password_reset_dialog.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/text_field.h"

#include <QFontInfo>
#include <QMenu>

using namespace zelmo;
using test::UserRow;

namespace {

// Renders the users page and its dialogs for people to look at. The checks only make sure there was
// something real to draw.
class UsersShotsTest : public test::UsersUiFixture {
protected:
    // The rows have to be in place before a test calls openUsers. Between them they cover a long
    // name, a row with neither extension nor credential, an inactive user, credentials with and
    // without a number, and the kOwnId row.
    UsersShotsTest() {
        // Text drawn without a usable font would make the pictures worthless, so an empty family
        // name counts as a failure.
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        rows = {
            UserRow{.id = QStringLiteral("u-zoe"), .name = QStringLiteral("Zoe Villanueva-Santos de la Cruz"),
                    .extension = QStringLiteral("2031"), .presence = QStringLiteral("away"),
                    .credentialId = QStringLiteral("cred-z"), .sipUsername = QStringLiteral("gencredzoe")},
            UserRow{.id = QStringLiteral("u-paolo"), .name = QStringLiteral("Paolo Reyes"), .extension = QStringLiteral("2015"),
                    .presence = QStringLiteral("busy"), .credentialId = QStringLiteral("cred-p"),
                    .sipUsername = QStringLiteral("gencredpaolo"), .number = QStringLiteral("+12125550111")},
            UserRow{.id = QStringLiteral("u-mia"), .name = QStringLiteral("Mia Member"), .role = QStringLiteral("member")},
            UserRow{.id = QStringLiteral("u-grace"), .name = QStringLiteral("Grace Lim"), .role = QStringLiteral("admin"),
                    .extension = QStringLiteral("2002"), .presence = QStringLiteral("available"), .active = false},
            UserRow{.id = kOwnId, .name = QStringLiteral("Dana Demo"), .role = QStringLiteral("super_admin"),
                    .extension = QStringLiteral("2001"), .presence = QStringLiteral("available"),
                    .credentialId = QStringLiteral("cred-d"), .sipUsername = QStringLiteral("gencreddana"),
                    .number = QStringLiteral("+12125550110")},
            UserRow{.id = QStringLiteral("u-ann"), .name = QStringLiteral("Ann Lee"), .extension = QStringLiteral("2016"),
                    .presence = QStringLiteral("available")},
        };
    }
    // The theme set on the application object outlives the fixture. Resetting it here keeps a test
    // that ends while dark from handing the dark theme to the next one.
    ~UsersShotsTest() override { AppTheme::light().applyTo(*qApp); }

    static QString folder() { return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/admin"); }
    // Settling first lets the preceding click, resize or theme change take effect before the
    // widget is drawn.
    void save(QWidget* widget, const QString& name) {
        settle();
        test::saveUiShot(widget, folder(), name);
    }
    // Opens the form and returns it while it is still open: an empty optional gives the form for a
    // new user, a profile the one for editing. Waiting for the bool from show would hold the test
    // until the dialog was closed, so a separate coroutine waits for it.
    UserFormDialog* form(std::optional<Profile> existing = std::nullopt) {
        // The lambda captures nothing, because it is a temporary that is gone while its coroutine
        // is still suspended. Parameters are kept in the coroutine frame and stay valid.
        [](UsersShotsTest* test, std::optional<Profile> profile) -> QCoro::Task<> {
            QCoro::Task<bool> asking = UserFormDialog::show(*test->container, test->screen, std::move(profile));
            co_await std::move(asking);
        }(this, std::move(existing));
        settle();
        return openDialog<UserFormDialog>();
    }
};

TEST_F(UsersShotsTest, UsersPageWideNarrowDarkAndNoMatch) {
    openUsers(1280, 800);
    // Stops here unless the table shows its rows, as the pictures below would otherwise show some
    // other state of the page.
    ASSERT_EQ(screen->table()->page(), DataTable::Page::rows);
    save(window.get(), QStringLiteral("users"));
    AppTheme::dark().applyTo(*qApp);
    save(window.get(), QStringLiteral("users_dark"));
    AppTheme::light().applyTo(*qApp);
    resizeWindow(420, 844);
    save(window.get(), QStringLiteral("users_420"));
    resizeWindow(1280, 800);
    screen->searchField()->setText(QStringLiteral("nobody"));
    // The table does not have to be filtered when setText returns, so the test waits for the empty
    // page before the picture.
    ASSERT_TRUE(waitFor([this] { return screen->table()->page() == DataTable::Page::empty; }));
    save(window.get(), QStringLiteral("users_no_match"));
}

TEST_F(UsersShotsTest, UserFormNewEditMemberAndErrors) {
    openUsers(1280, 800);
    UserFormDialog* created = form();
    ASSERT_NE(created, nullptr);
    save(created, QStringLiteral("user_form_new"));
    // The role is picked by position, so reordering the dropdown changes which role this picture
    // shows.
    choose(created->roleDropdown(), 3);
    created->nameField()->setText(QStringLiteral("Mia Member"));
    created->emailField()->setText(QStringLiteral("mia@zelmo.test"));
    save(created, QStringLiteral("user_form_member"));
    // Three bad inputs at once: no name, a mail domain without a dot and a password of five
    // characters. The picture after the click can then show several field errors together.
    created->nameField()->setText(QString());
    created->emailField()->setText(QStringLiteral("mia@nodot"));
    created->passwordField()->setText(QStringLiteral("short"));
    created->saveButton()->click();
    save(created, QStringLiteral("user_form_errors"));
    closeDialogs();

    Profile::Fields fields;
    fields.id = QStringLiteral("u-paolo");
    fields.fullName = QStringLiteral("Paolo Reyes");
    fields.email = QStringLiteral("paolo@zelmo.test");
    fields.extension = QStringLiteral("2015");
    fields.role = AppRole::admin;
    UserFormDialog* edited = form(Profile(fields));
    ASSERT_NE(edited, nullptr);
    save(edited, QStringLiteral("user_form_edit"));
}

TEST_F(UsersShotsTest, ResetRevokeAndDeleteDialogs) {
    openUsers(1280, 800);
    // Emitting the table's signal stands in for a click on the row's button, so the test needs no
    // screen coordinates.
    emit screen->table()->actionTriggered(QStringLiteral("u-ann"), QStringLiteral("more"));
    settle();
    ASSERT_NE(screen->openMenu(), nullptr);
    // Menu entries are chosen by index: 0 leads to the password reset and 1, further down, to the
    // delete dialog. A new entry above them would open the wrong dialog here.
    screen->openMenu()->actions().at(0)->trigger();
    // Triggering an action from code does not close the menu that holds it, so that is done by
    // hand.
    screen->openMenu()->close();
    settle();
    auto* reset = openDialog<UserPasswordResetDialog>();
    ASSERT_NE(reset, nullptr);
    save(reset, QStringLiteral("reset_password_dialog"));
    closeDialogs();

    emit screen->table()->softphoneMenuRequested(QStringLiteral("u-paolo"), QPoint(600, 300));
    settle();
    screen->openMenu()->actions().at(1)->trigger();
    screen->openMenu()->close();
    settle();
    auto* revoke = openDialog<ConfirmDialog>();
    ASSERT_NE(revoke, nullptr);
    save(revoke, QStringLiteral("revoke_dialog"));
    // Revoking and deleting both use ConfirmDialog. Were this one left open, the next lookup by
    // type could find it instead of the delete dialog.
    closeDialogs();

    emit screen->table()->actionTriggered(QStringLiteral("u-mia"), QStringLiteral("more"));
    settle();
    screen->openMenu()->actions().at(1)->trigger();
    screen->openMenu()->close();
    settle();
    auto* remove = openDialog<ConfirmDialog>();
    ASSERT_NE(remove, nullptr);
    save(remove, QStringLiteral("delete_dialog"));
}

}  // namespace
