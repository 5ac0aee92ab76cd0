/*
 * Draws the login, reset, profile and splash pages with a faked account repository and writes each
 * as a picture. The fixture starts the application state over the fake; a test then publishes an
 * auth event or signs in, mounts a page, sizes the window and hands it to save(), which settles
 * pending work before drawing. The theme belongs to the whole application, so a test that changes
 * it has to put it back.
 */
#include "../widgets/ui_shot.h"
#include "testing/event_loop.h"
#include "account_fake.h"
#include "auth_screen_harness.h"

#include "core/theme/app_theme.h"
#include "features/auth/application/session_controller.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/profile_screen.h"
#include "features/auth/presentation/reset_password_dialog.h"
#include "features/auth/presentation/splash_screen.h"
#include "features/auth/presentation/widgets/login_banner.h"
#include "features/auth/presentation/widgets/password_field.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

using namespace zelmo;
using supabase::AuthChangeEvent;

namespace {

// Renders the sign-in and account pages to PNG files for people to look at. The checks only make
// sure something real was drawn.
class AuthUiShotsTest : public ::testing::Test {
protected:
    // Secrets go to memory and the repository is replaced before the first listen, so the session
    // controller is built over the fake. The font check uses EXPECT because a fatal ASSERT cannot
    // return from a constructor.
    AuthUiShotsTest() : fake(std::make_shared<test::AccountFake>(harness.clock)) {
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font: text would render as boxes";
        harness.keepSecretsInMemory();
        harness.start({state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(fake))});
        session = harness.container->listen(sessionControllerProvider, [](const SessionState&) {});
    }

    // Settling first lets queued layout and state changes reach the widget before it is drawn. A
    // width of 100 pixels or less fails the test, but the picture is still written, since EXPECT
    // does not stop the run.
    static void save(QWidget* widget, const QString& name) {
        test::AuthScreenHarness::settle();
        EXPECT_GT(widget->width(), 100);
        zelmo::test::saveUiShot(widget, QString::fromUtf8(ZELMO_UI_SHOTS_DIR), name);
    }

    // The profile and the user id are in the fake before the event goes out, because the session
    // reacts to the event by asking for them. The row has an extension, a credential and a number,
    // so those parts of the page are not left empty.
    void signInWithProfile() {
        fake->profiles[QStringLiteral("user-1")] = Profile::fromMap({{"id", "user-1"},
                                                                     {"full_name", "Alex Morgan"},
                                                                     {"email", "alex.morgan@zelmo.local"},
                                                                     {"role", "agent"},
                                                                     {"presence", "available"},
                                                                     {"extension", "102"},
                                                                     {"telnyx_credential_id", "cred-1"},
                                                                     {"assigned_number_id", "num-1"},
                                                                     {"phone_numbers", {{"phone_number", "+12025550123"}}}});
        fake->userId = QStringLiteral("user-1");
        fake->publish(AuthChangeEvent::SignedIn, QStringLiteral("user-1"));
        test::AuthScreenHarness::settle();
    }

    // The harness has to stay declared before the fake, which is built from its clock. Members are
    // destroyed in reverse order, so the subscription ends while the container it listens to still
    // exists.
    test::AuthScreenHarness harness;
    std::shared_ptr<test::AccountFake> fake;
    state::ProviderSubscription session;
};

TEST_F(AuthUiShotsTest, LoginWideAndDark) {
    fake->publish(AuthChangeEvent::InitialSession);
    auto* screen = harness.mount<LoginScreen>();
    screen->emailField()->setText(QStringLiteral("alex.morgan@zelmo.local"));
    harness.resize(1280, 820);
    save(harness.window.get(), QStringLiteral("login_wide"));

    // The mounted page is drawn again after the switch, so both pictures show the same typed
    // address. Light is applied again at the end because qApp outlives the test and later pages
    // would otherwise be drawn dark.
    AppTheme::dark().applyTo(*qApp);
    save(harness.window.get(), QStringLiteral("login_dark"));
    AppTheme::light().applyTo(*qApp);
}

TEST_F(AuthUiShotsTest, LoginPhoneWithBanners) {
    // A deactivated account leaves the amber banner; a wrong password then adds the red one.
    fake->profiles[QStringLiteral("ada@zelmo.local")] = test::profileOf(QStringLiteral("ada@zelmo.local"), false);
    fake->publish(AuthChangeEvent::InitialSession);
    auto* screen = harness.mount<LoginScreen>();
    harness.resize(390, 844);
    screen->emailField()->setText(QStringLiteral("ada@zelmo.local"));
    screen->passwordField()->setText(QStringLiteral("secret"));
    screen->loginButton()->click();
    // Waits for both conditions, so the picture has the banner and no busy button.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !screen->sessionBanner()->isHidden() && !screen->isBusy(); }));
    save(harness.window.get(), QStringLiteral("login_phone_signed_out"));
    screen->passwordField()->setText(QStringLiteral("wrong"));
    screen->loginButton()->click();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !screen->isBusy(); }));
    // The short address is set only after the second sign-in has finished; set earlier, the form
    // check would have stopped the submit. Calling validate() directly shows the field error
    // without sending anything.
    screen->emailField()->setText(QStringLiteral("ada@zelmo"));
    screen->emailField()->validate();
    save(harness.window.get(), QStringLiteral("login_phone"));
}

TEST_F(AuthUiShotsTest, ResetDialogBothSteps) {
    harness.resize(1000, 760);
    auto* dialog = new ResetPasswordDialog(*harness.container, QStringLiteral("alex.morgan@zelmo.local"), harness.window.get());
    dialog->open();
    save(dialog, QStringLiteral("reset_dialog_email"));
    dialog->primaryButton()->click();
    test::AuthScreenHarness::settle();
    // The two passwords differ on purpose: the dialog refuses them, stays open and shows its error
    // in the second picture.
    dialog->codeField()->setText(QStringLiteral("482913"));
    dialog->newPasswordField()->setText(QStringLiteral("first-choice"));
    dialog->confirmField()->setText(QStringLiteral("second-choice"));
    dialog->primaryButton()->click();
    save(dialog, QStringLiteral("reset_dialog_code"));
    // Deleted here, while the container passed to its constructor is still alive.
    delete dialog;
}

TEST_F(AuthUiShotsTest, ProfileWideAndPhone) {
    signInWithProfile();
    harness.mount<ProfileScreen>();
    harness.resize(1280, 860);
    save(harness.window.get(), QStringLiteral("profile_wide"));
    // Only the width class changes: the same mounted page goes from 1280 to 390 pixels, so its
    // layout has to adapt without being built again.
    harness.resize(390, 1000);
    save(harness.window.get(), QStringLiteral("profile_phone"));
}

TEST_F(AuthUiShotsTest, Splash) {
    auto* splash = harness.mount<SplashScreen>();
    QStringList texts;
    for (const QLabel* label : splash->findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    // The whole list is compared, so an extra label, a missing one or a different order fails as
    // well as a changed text.
    EXPECT_EQ(texts, QStringList({"Zelmo Call Center", "Restoring your session"}));
    harness.resize(900, 600);
    save(harness.window.get(), QStringLiteral("splash"));
}

}  // namespace
