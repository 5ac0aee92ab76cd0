/*
 * Checks the profile page: what it shows for a given profile row, how a name is saved and how the
 * password dialog refuses or accepts input. Signing in puts a row into the fake and publishes an
 * event; the session picks up the profile and the page follows the session. The fake records the
 * calls that reach it and can be told to fail or to answer late, which lets the tests tell a local
 * refusal from a server one.
 */
#include "account_fake.h"
#include "auth_screen_harness.h"

#include "features/auth/application/session_controller.h"
#include "features/auth/presentation/profile_screen.h"
#include "features/auth/presentation/widgets/account_summary.h"
#include "features/auth/presentation/widgets/change_password_dialog.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace zelmo;
using supabase::AuthChangeEvent;

namespace {

// Has to equal the "id" in the profile rows below, since the profile is looked up under this key.
const QString kUser = QStringLiteral("user-1");

// The page, the session and the fake are all reachable from here, so a test can compare what was
// sent, what the session holds and what is on screen.
class ProfileScreenTest : public ::testing::Test {
protected:
    ProfileScreenTest() : fake(std::make_shared<test::AccountFake>(harness.clock)) {
        harness.keepSecretsInMemory();
        harness.start({state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(fake))});
        session = harness.container->listen(sessionControllerProvider, [](const SessionState&) {});
    }

    // The row and the user id are set before the event, because the session loads the profile in
    // answer to it. Calling this again with another row replaces the profile while a page is open.
    void signIn(const Json& row) {
        fake->profiles[kUser] = Profile::fromMap(row);
        fake->userId = kUser;
        fake->publish(AuthChangeEvent::SignedIn, kUser);
        test::AuthScreenHarness::settle();
    }

    // Searched anew on each call, so the result is null once a closed dialog has been deleted; a
    // kept pointer would dangle.
    ChangePasswordDialog* passwordDialog() { return harness.window->findChild<ChangePasswordDialog*>(); }

    test::AuthScreenHarness harness;
    std::shared_ptr<test::AccountFake> fake;
    state::ProviderSubscription session;
};

TEST_F(ProfileScreenTest, ShowsTheAccountAsTheProfileHasIt) {
    // The rows differ in which optional parts they have. The first has no credential or number and
    // gets the texts for what is missing; the second has no extension, so that pill is left out,
    // and its "+12025550123" is shown as (202) 555-0123.
    const struct {
        Json row;
        QStringList pills;
        QString numberLine;
    } cases[] = {
        {{{"id", "user-1"}, {"full_name", "Alex Agent"}, {"role", "agent"}, {"presence", "available"}, {"extension", "102"}},
         {"Agent", "Available", "Ext 102", "No softphone credential"},
         "No number is assigned to you. You can dial out on a shared caller ID but cannot receive inbound calls."},
        {{{"id", "user-1"},
          {"full_name", "Ada Admin"},
          {"role", "admin"},
          {"presence", "away"},
          {"telnyx_credential_id", "cred-1"},
          {"assigned_number_id", "num-1"},
          {"phone_numbers", {{"phone_number", "+12025550123"}}}},
         // Signing in makes the user available, whatever the row said before.
         {"Admin", "Available", "Softphone provisioned"},
         "Inbound calls to (202) 555-0123 ring on your softphone."},
    };
    // Mounted before anyone is signed in and kept through both cases, so the page has to follow
    // the session and not just read it once.
    auto* screen = harness.mount<ProfileScreen>();
    EXPECT_FALSE(screen->hasContent()) << "nothing without a profile";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.dump());
        signIn(c.row);
        ASSERT_TRUE(screen->hasContent());
        EXPECT_EQ(screen->summary()->pillLabels(), c.pills);
        EXPECT_EQ(screen->summary()->numberLine(), c.numberLine);
    }
    // By now the summary shows the second profile, but the field keeps the first name. A profile
    // that changes while the page is open must not overwrite what the user may be editing.
    EXPECT_EQ(screen->fullNameField()->text(), "Alex Agent") << "the name is filled once, on opening";
}

TEST_F(ProfileScreenTest, SavingTheNameUpdatesTheSessionAtOnce) {
    signIn({{"id", "user-1"}, {"full_name", "Alex Agent"}, {"role", "agent"}});
    auto* screen = harness.mount<ProfileScreen>();
    ASSERT_EQ(screen->fullNameField()->text(), "Alex Agent");

    // Three spaces count as no name, and the empty call list shows that the check happens before
    // anything is sent.
    screen->fullNameField()->setText(QStringLiteral("   "));
    screen->saveButton()->click();
    test::AuthScreenHarness::settle();
    EXPECT_EQ(screen->fullNameField()->error(), "Full name is required");
    EXPECT_TRUE(fake->calls.isEmpty());

    screen->fullNameField()->setText(QStringLiteral("  Alexandra Agent "));
    screen->saveButton()->click();
    test::AuthScreenHarness::settle();
    // The repository gets the text with its spaces, while the summary and the session below show
    // it trimmed. Comparing the whole list also proves that the refused attempt added no call.
    EXPECT_EQ(fake->calls, QStringList{"updateOwnProfile(  Alexandra Agent ,user-1)"});
    EXPECT_EQ(screen->summary()->name(), "Alexandra Agent");
    // Read from the provider as well as the page, because other pages take the name from the
    // session.
    EXPECT_EQ(harness.container->read(currentProfileProvider)->fullName(), "Alexandra Agent");
    EXPECT_EQ(harness.toast(), "Profile updated.");
    EXPECT_FALSE(screen->saveButton()->isBusy());

    fake->failure = QStringLiteral("Cannot reach the server. Check your connection and try again.");
    screen->saveButton()->click();
    test::AuthScreenHarness::settle();
    EXPECT_EQ(harness.toast(), "Cannot reach the server. Check your connection and try again.");
    // A failed save leaves the last saved name in the summary.
    EXPECT_EQ(screen->summary()->name(), "Alexandra Agent");
}

// A save goes on when the user leaves the page while it runs: the session shows the saved name, or the
// window says why it was not saved.
TEST_F(ProfileScreenTest, ASaveOutlivesThePageShowingTheNameOrTellingTheWindowWhyNot) {
    signIn({{"id", "user-1"}, {"full_name", "Alex Agent"}, {"role", "agent"}});
    const QString unreachable = QStringLiteral("Cannot reach the server. Check your connection and try again.");
    // Set after signing in, so that only the saves are slow. The delay runs on the harness clock,
    // so a save stays pending until the test moves the time on.
    fake->delay = std::chrono::seconds(1);
    // The order matters: the saved round comes first and sets "Alexandra Agent", which the failing
    // round must then leave in place of "Bea Agent". It also means no toast is left over when the
    // first round expects none.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "saved");
        fake->failure = fails ? std::optional(unreachable) : std::nullopt;
        auto* screen = harness.mount<ProfileScreen>();
        screen->fullNameField()->setText(fails ? QStringLiteral("Bea Agent") : QStringLiteral("Alexandra Agent"));
        screen->saveButton()->click();
        test::AuthScreenHarness::settle();
        // Makes sure the save is really under way; otherwise deleting the page would prove
        // nothing.
        ASSERT_TRUE(screen->saveButton()->isBusy());

        delete screen;
        // Advancing by exactly the delay lets the save finish after its page is gone.
        harness.clock.advance(std::chrono::seconds(1));
        test::AuthScreenHarness::settle();

        EXPECT_EQ(harness.container->read(currentProfileProvider)->fullName(), "Alexandra Agent");
        // A success is silent once the page has been left, but a failure still has to reach the
        // user, so its toast is shown by the window.
        EXPECT_EQ(harness.toast(), fails ? std::optional(unreachable) : std::nullopt);
    }
}

TEST_F(ProfileScreenTest, ThePasswordDialogChecksLengthAndMatchAndCancelChangesNothing) {
    signIn({{"id", "user-1"}, {"full_name", "Alex Agent"}});
    auto* screen = harness.mount<ProfileScreen>();

    screen->changePasswordButton()->click();
    test::AuthScreenHarness::settle();
    ASSERT_TRUE(passwordDialog());
    passwordDialog()->cancelButton()->click();
    test::AuthScreenHarness::settle();
    // Runs the pending deletion of the cancelled dialog now, so that the lookup returns null and
    // the next click is seen to open a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(passwordDialog());
    EXPECT_TRUE(fake->calls.isEmpty());

    screen->changePasswordButton()->click();
    test::AuthScreenHarness::settle();
    ChangePasswordDialog* dialog = passwordDialog();
    ASSERT_TRUE(dialog);
    // "seven77" has seven characters and fails the minimum of eight even though both entries
    // agree. "eight888" is just long enough, so only the mismatch with "eight88" is reported.
    const struct {
        const char* password;
        const char* confirmation;
        const char* passwordError;
        const char* confirmationError;
    } refused[] = {
        {"seven77", "seven77", "Use at least 8 characters", ""},
        {"eight888", "eight88", "", "Passwords do not match"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.password);
        dialog->newPasswordField()->setText(QString::fromUtf8(r.password));
        dialog->confirmField()->setText(QString::fromUtf8(r.confirmation));
        dialog->updateButton()->click();
        test::AuthScreenHarness::settle();
        // The dialog stays open after a refusal, which lets the loop correct the same fields.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->newPasswordField()->error().value_or(QString()), QString::fromUtf8(r.passwordError));
        EXPECT_EQ(dialog->confirmField()->error().value_or(QString()), QString::fromUtf8(r.confirmationError));
    }
    dialog->newPasswordField()->setText(QStringLiteral("eight888"));
    dialog->confirmField()->setText(QStringLiteral("eight888"));
    dialog->updateButton()->click();
    test::AuthScreenHarness::settle();
    // Exactly one call in the list: the cancelled dialog and both refused attempts never reached
    // the repository.
    EXPECT_EQ(fake->calls, QStringList{"changePassword(eight888)"});
    EXPECT_EQ(harness.toast(), "Password updated.");
}

}  // namespace
