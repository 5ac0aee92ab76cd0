/*
 * Checks the login page's form rules, remembered accounts, session banner and way into the reset
 * dialog, all over a faked repository. The fixture brings the session to its signed-out start
 * before a test opens the page. Text is mostly entered as key presses, because the password field
 * treats typing differently from text it was filled with. Anything to be remembered must be stored
 * before open(), since the page fills its fields when it is mounted.
 */
#include "testing/await.h"
#include "account_fake.h"
#include "auth_screen_harness.h"

#include "features/auth/application/session_controller.h"
#include "features/auth/data/remembered_accounts.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/reset_password_dialog.h"
#include "features/auth/presentation/widgets/login_banner.h"
#include "features/auth/presentation/widgets/password_field.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zelmo;
using supabase::AuthChangeEvent;

namespace {

// Each test gets its own harness, fake and secrets, so a remembered account or a signed-in user
// does not carry over to the next one.
class LoginScreenTest : public ::testing::Test {
protected:
    // The initial event carries no user and is settled here, so the session has already left its
    // starting state when a page is opened.
    LoginScreenTest() : fake(std::make_shared<test::AccountFake>(harness.clock)) {
        harness.keepSecretsInMemory();
        harness.start({state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(fake))});
        session = harness.container->listen(sessionControllerProvider, [](const SessionState&) {});
        fake->publish(AuthChangeEvent::InitialSession);
        test::AuthScreenHarness::settle();
    }

    LoginScreen* open() { return harness.mount<LoginScreen>(); }

    // Without a password the account is stored with an empty one and the secret store is then
    // cleared. That leaves the account in the list with no secret behind it.
    void rememberAccount(const QString& email, const std::optional<QString>& password) {
        auto& accounts = *harness.container->read(rememberedAccountsStoreProvider);
        zelmo::testing::await(accounts.remember(email, QStringLiteral("Ada Agent"), password.value_or(QString()),
                                                QStringLiteral("Agent")));
        if (!password) {
            harness.secrets.clear();
        }
    }

    // Sends real key events, which QLineEdit reports as edits by the user; setText() would not
    // count as typing. The field is cleared first because one page serves several cases.
    static void type(QLineEdit* input, const QString& text) {
        input->clear();
        QTest::keyClicks(input, text);
    }

    // The click only starts the work; settling lets the fake's answer reach the page before the
    // caller looks at it.
    static void submit(LoginScreen* screen) {
        screen->loginButton()->click();
        test::AuthScreenHarness::settle();
    }

    test::AuthScreenHarness harness;
    std::shared_ptr<test::AccountFake> fake;
    state::ProviderSubscription session;
};

TEST_F(LoginScreenTest, TheFormIsCheckedOnSubmitAndSendsTheTextAsTyped) {
    const struct {
        const char* email;
        const char* password;
        const char* emailError;     // "" when the field passes
        const char* passwordError;
    } cases[] = {
        {"", "", "Email is required", "Password is required"},
        {"   ", "pw", "Email is required", ""},
        {"ada@zelmo", "pw", "Enter a valid email address", ""},
        {"ada zelmo@x.y", "pw", "Enter a valid email address", ""},
        {"ada@zelmo.local", "", "", "Password is required"},
    };
    LoginScreen* screen = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.email) + " / " + c.password);
        type(screen->emailField()->input(), QString::fromUtf8(c.email));
        type(screen->passwordField()->input(), QString::fromUtf8(c.password));
        submit(screen);
        // A field without an error returns no value, which is turned into empty text to match the
        // "" in the table.
        EXPECT_EQ(screen->emailField()->error().value_or(QString()), QString::fromUtf8(c.emailError));
        EXPECT_EQ(screen->passwordField()->error().value_or(QString()), QString::fromUtf8(c.passwordError));
        // The fake's user id is set by a sign-in, so an empty one means the submit stopped at the
        // form.
        EXPECT_FALSE(fake->userId) << "nothing may be sent while a field fails";
    }

    // Surrounding spaces pass the check, and a password of spaces is a password.
    fake->password = QStringLiteral("   ");
    type(screen->emailField()->input(), QStringLiteral(" ada@zelmo.local "));
    type(screen->passwordField()->input(), QStringLiteral("   "));
    // Stored under the padded address, because the fake looks up the profile by exactly what was
    // typed; otherwise the session would find no profile and not become active.
    fake->profiles[QStringLiteral(" ada@zelmo.local ")] = test::profileOf(QStringLiteral(" ada@zelmo.local "));
    submit(screen);
    EXPECT_EQ(fake->userId, QStringLiteral(" ada@zelmo.local "));  // the fake keys the session by the typed address
    EXPECT_TRUE(harness.container->read(sessionControllerProvider).isActive());
    EXPECT_EQ(screen->emailField()->error(), std::nullopt);
    EXPECT_EQ(screen->passwordField()->error(), std::nullopt);
}

TEST_F(LoginScreenTest, ARememberedPasswordIsFilledInButNeverShownUntilTheUserTypes) {
    rememberAccount(QStringLiteral("ada@zelmo.local"), QStringLiteral("stored-secret"));
    LoginScreen* screen = open();
    PasswordField* password = screen->passwordField();
    ASSERT_EQ(screen->emailField()->text(), QStringLiteral("ada@zelmo.local"));
    ASSERT_EQ(password->text(), QStringLiteral("stored-secret"));
    EXPECT_TRUE(screen->rememberMe()->isChecked());

    QAction* toggle = password->visibilityToggle();
    // The toggle starts disabled for a filled-in password. Both ways of revealing it are then
    // tried, the action and a direct setPasswordHidden(false), and the field has to stay masked
    // after each.
    EXPECT_FALSE(toggle->isEnabled());
    toggle->trigger();
    password->setPasswordHidden(false);
    EXPECT_TRUE(password->isPasswordHidden());
    EXPECT_EQ(password->input()->echoMode(), QLineEdit::Password);

    // A single edit is enough to enable the toggle. Its tooltip names what the next click will do,
    // so it reads "Show password" while the text is masked and "Hide password" once it is visible.
    QTest::keyClick(password->input(), Qt::Key_Backspace);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show password"));
    toggle->trigger();
    EXPECT_EQ(password->input()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide password"));
}

TEST_F(LoginScreenTest, ARememberedAccountWithoutPasswordFillsOnlyTheEmail) {
    rememberAccount(QStringLiteral("ada@zelmo.local"), std::nullopt);
    LoginScreen* screen = open();
    EXPECT_EQ(screen->emailField()->text(), QStringLiteral("ada@zelmo.local"));
    EXPECT_EQ(screen->passwordField()->text(), QString());
    // With no stored password in the field there is nothing to keep masked, so the toggle is
    // enabled from the start.
    EXPECT_TRUE(screen->passwordField()->visibilityToggle()->isEnabled());
}

TEST_F(LoginScreenTest, AForcedSignOutShowsItsMessageUntilTheNextStateChange) {
    // The false marks the account as inactive. The password itself is accepted; it is the profile
    // that makes the session sign the user out again.
    fake->profiles[QStringLiteral("ada@zelmo.local")] = test::profileOf(QStringLiteral("ada@zelmo.local"), false);
    LoginScreen* screen = open();
    EXPECT_TRUE(screen->sessionBanner()->isHidden());

    type(screen->emailField()->input(), QStringLiteral("ada@zelmo.local"));
    type(screen->passwordField()->input(), QStringLiteral("secret"));
    submit(screen);
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !screen->sessionBanner()->isHidden(); }));
    EXPECT_EQ(screen->sessionBanner()->message(), "This account has been deactivated. Contact a super admin.");
    EXPECT_FALSE(screen->isBusy());

    // Only the profile changes: the form still holds the address and password from before, so the
    // second submit repeats the same sign-in and now succeeds, which clears the banner.
    fake->profiles[QStringLiteral("ada@zelmo.local")] = test::profileOf(QStringLiteral("ada@zelmo.local"));
    submit(screen);
    EXPECT_TRUE(screen->sessionBanner()->isHidden());
}

TEST_F(LoginScreenTest, ForgotPasswordOpensTheResetWithTheTrimmedAddress) {
    for (const QString typed : {"", "  ada@zelmo.local "}) {
        SCOPED_TRACE(typed.toStdString());
        LoginScreen* screen = open();
        type(screen->emailField()->input(), typed);
        screen->forgotPassword()->click();
        test::AuthScreenHarness::settle();
        auto* dialog = harness.window->findChild<ResetPasswordDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->emailField()->text(), typed.trimmed());
        dialog->cancelButton()->click();
        test::AuthScreenHarness::settle();
        // Deferred deletes are not handled by ordinary event processing at this level, so they are
        // sent explicitly; without this the lookup below could still find the closed dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(harness.window->findChild<ResetPasswordDialog*>()) << "the dialog goes when cancelled";
        // The next round mounts a page of its own, so the old one is removed first.
        delete screen;
    }
}

}  // namespace
