/*
 * Drives the login page and the reset dialog against a running backend instead of a fake. SetUp
 * creates a client, start() builds the application state over it and waits for the signed-out
 * session, and the tests then mount the page and work its widgets. Network answers arrive through
 * the event loop, so results are awaited with pumpUntil or await before they are checked. Tests
 * that sign in also sign out at the end.
 */
#include "testing/event_loop.h"
#include "auth_screen_harness.h"
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"

#include "engine_testing/desktop_services.h"
#include "features/auth/application/session_controller.h"
#include "features/auth/data/remembered_accounts.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/reset_password_dialog.h"
#include "features/auth/presentation/widgets/login_banner.h"
#include "features/auth/presentation/widgets/password_field.h"
#include "plugins/keychain_backend.h"
#include "plugins/secure_storage_plugin.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"

#include "testing/await.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace zelmo;
using zelmo::testing::pumpUntil;

namespace {

// The sign-in page against the local backend: real sign-in, real reset functions.
class LoginBackendTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp only returns from that method, so it has to be checked
        // here before a client is made.
        if (HasFatalFailure()) {
            return;
        }
        client = newClient();
    }
    void TearDown() override {
        // The subscription goes before the container it belongs to, and the harness before the
        // client, which the container knows only by raw pointer.
        session = {};
        harness.reset();
    }

    // Starts the application's state over the backend; the session settles signed out.
    void start(bool keyring = false) {
        // The harness is built here and not in SetUp, because the choice of secret store has to be
        // made before harness->start(). With keyring set, secrets go through the real keychain
        // plugin; otherwise they stay in memory.
        harness.emplace();
        if (keyring) {
            keyringPlugin = std::make_unique<plugins::SecureStoragePlugin>(
                harness->platform, std::make_unique<plugins::KeychainBackend>(QStringLiteral("Zelmo Call Center tests")),
                Clock::system());
        } else {
            harness->keepSecretsInMemory();
        }
        harness->start({state::overrideWithValue(supabaseClientProvider, client.get())});
        session = harness->container->listen(sessionControllerProvider, [](const SessionState&) {});
        // Waiting for the signed-out state keeps a test from typing into the page while the
        // session is still being restored. A failed ASSERT here leaves only start(), not the test
        // that called it.
        ASSERT_TRUE(pumpUntil([&] { return state().isSignedOut(); }));
    }

    SessionState state() { return harness->container->read(sessionControllerProvider); }
    RememberedAccounts& remembered() { return *harness->container->read(rememberedAccountsStoreProvider); }

    // Returns when the page is no longer busy, which is true after a refusal as well as a success.
    // Callers that expect a sign-in must still wait for state().isActive().
    void signInThroughThePage(LoginScreen* screen, const QString& email, const QString& password) {
        screen->emailField()->setText(email);
        screen->passwordField()->setText(password);
        screen->loginButton()->click();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isBusy(); }));
    }

    // Blocks until the sign-out has finished, so the next sign-in does not overlap with it.
    void signOut() { zelmo::testing::await(harness->container->notifier(sessionControllerProvider).signOut()); }

    // Declared first and so destroyed last: the provider override holds client.get() without
    // owning it.
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<plugins::SecureStoragePlugin> keyringPlugin;
    std::optional<test::AuthScreenHarness> harness;
    state::ProviderSubscription session;
};

TEST_F(LoginBackendTest, AWrongPasswordShowsTheSignInTextAndFreesTheForm) {
    start();
    auto* screen = harness->mount<LoginScreen>();
    // The address is a real demo account, so only the password can be the reason for the refusal.
    signInThroughThePage(screen, account(QStringLiteral("agent")).email, QStringLiteral("not-the-password"));
    EXPECT_EQ(screen->errorBanner()->message(), "Incorrect email or password.");
    EXPECT_FALSE(screen->errorBanner()->isHidden());
    EXPECT_TRUE(screen->emailField()->input()->isEnabled());
    EXPECT_TRUE(screen->loginButton()->isEnabled());
    EXPECT_TRUE(state().isSignedOut());
    // A refused sign-in belongs in the error banner; the session banner stays free for messages
    // about the session itself.
    EXPECT_TRUE(screen->sessionBanner()->isHidden());
}

TEST_F(LoginBackendTest, EveryDemoRoleSignsIn) {
    start();
    auto* screen = harness->mount<LoginScreen>();
    // All roles use the same mounted page, so each round also shows that the form works again
    // after a sign-out and that no error is left over from the round before.
    for (const QString role : {"super_admin", "admin", "agent", "member"}) {
        SCOPED_TRACE(role.toStdString());
        const zelmo::testing::Account who = account(role);
        signInThroughThePage(screen, who.email, who.password);
        ASSERT_TRUE(pumpUntil([&] { return state().isActive(); })) << screen->errorBanner()->message().toStdString();
        // The profile's role is compared in its wire form, the same spelling that account() takes.
        EXPECT_EQ(state().profile()->role().wire(), role);
        EXPECT_TRUE(screen->errorBanner()->isHidden());
        signOut();
    }
}

TEST_F(LoginBackendTest, RememberMeKeepsThePasswordInTheKeyringAndForgetsIt) {
    ZELMO_REQUIRE_SERVICE("DBUS_SESSION_BUS_ADDRESS");
    start(true);
    const QString password = QStringLiteral("remember-me-1");
    // A fresh account has a new random address, so what an earlier run left in the keyring cannot
    // satisfy the checks.
    const QString email = zelmo::testing::BackendDatabase::createAccount(password, QStringLiteral("Rita Remember"), QStringLiteral("agent"));
    auto* screen = harness->mount<LoginScreen>();
    ASSERT_TRUE(screen->rememberMe()->isChecked());
    signInThroughThePage(screen, email, password);
    ASSERT_TRUE(pumpUntil([&] { return state().isActive(); }));
    // Read back through the store and not the page, to show that the account came first in the
    // list and its password can be fetched by address.
    const QList<RememberedAccount> accounts = zelmo::testing::await(remembered().load());
    ASSERT_FALSE(accounts.isEmpty());
    EXPECT_EQ(accounts.first().email, email);
    EXPECT_EQ(zelmo::testing::await(remembered().passwordFor(email)), password);
    signOut();
    delete screen;

    // The next visit fills both fields, and the stored password cannot be revealed.
    screen = harness->mount<LoginScreen>();
    // The stored password arrives asynchronously after mounting, so a non-empty field is the sign
    // that filling has finished.
    ASSERT_TRUE(pumpUntil([&] { return !screen->passwordField()->text().isEmpty(); }));
    EXPECT_EQ(screen->emailField()->text(), email);
    EXPECT_FALSE(screen->passwordField()->visibilityToggle()->isEnabled());

    // Signing in with the box cleared must remove what the earlier visit stored: both the entry in
    // the account list and the password, which are checked separately.
    screen->rememberMe()->setChecked(false);
    signInThroughThePage(screen, email, password);
    ASSERT_TRUE(pumpUntil([&] { return state().isActive(); }));
    for (const RememberedAccount& account : zelmo::testing::await(remembered().load())) {
        EXPECT_NE(account.email, email);
    }
    EXPECT_EQ(zelmo::testing::await(remembered().passwordFor(email)), std::nullopt);
    signOut();
}

TEST_F(LoginBackendTest, APasswordIsResetWithTheMailedCode) {
    start();
    const QString email = zelmo::testing::BackendDatabase::createAccount(QStringLiteral("old-password-1"), QStringLiteral("Rhea Reset"),
                                                               QStringLiteral("agent"));
    auto* screen = harness->mount<LoginScreen>();
    screen->emailField()->setText(email);
    screen->forgotPassword()->click();
    test::AuthScreenHarness::settle();
    // A QPointer, because the dialog may delete itself when it closes; it then turns null instead
    // of dangling.
    QPointer<ResetPasswordDialog> dialog = harness->window->findChild<ResetPasswordDialog*>();
    ASSERT_TRUE(dialog);
    dialog->primaryButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return dialog->step() == ResetPasswordDialog::Step::enterCode; })) << dialog->error()->toStdString();
    // The wording does not say whether the address has an account, and the test holds it to that.
    EXPECT_EQ(harness->toast(), "If that email has an account, a reset code has been sent to it.");
    const QString code = zelmo::testing::BackendDatabase::latestResetCode(email);
    ASSERT_EQ(code.size(), 6);

    dialog->newPasswordField()->setText(QStringLiteral("new-password-1"));
    dialog->confirmField()->setText(QStringLiteral("new-password-1"));
    // A wrong code that is certain to differ from the mailed one: "000000" normally, "111111" in
    // the rare case that the mail holds "000000".
    dialog->codeField()->setText(code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
    dialog->primaryButton()->click();
    // Being idle again is the only signal to wait for here, as a refused code leaves the dialog
    // open on the same step.
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(dialog->error(), "That code is invalid or has expired.");

    // The passwords stay as typed, so only the code changes between the two attempts. The added
    // spaces show that a code pasted with blanks around it is still accepted.
    dialog->codeField()->setText(QStringLiteral(" ") + code + QStringLiteral(" "));
    dialog->primaryButton()->click();
    // Closed may mean hidden or already deleted, so both count. The message after the assertion is
    // evaluated only on failure, when the dialog still exists.
    ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); })) << dialog->error().value_or("").toStdString();
    EXPECT_EQ(harness->toast(), "Password changed. Sign in with it now.");

    // Signing in with the new password proves that the backend really changed it, beyond what the
    // toast says.
    signInThroughThePage(screen, email, QStringLiteral("new-password-1"));
    ASSERT_TRUE(pumpUntil([&] { return state().isActive(); })) << screen->errorBanner()->message().toStdString();
    EXPECT_EQ(state().profile()->email(), email);
    signOut();
}

}  // namespace
