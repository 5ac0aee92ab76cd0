/*
 * Follows the reset dialog through its two steps, sending a code and then setting a new password,
 * over a faked repository. The fixture opens the dialog with an address filled in, and press()
 * moves it on through the one primary button that serves both steps. The fake's list of calls
 * shows what was sent and its failure text stands in for a server refusal.
 */
#include "account_fake.h"
#include "auth_screen_harness.h"

#include "features/auth/presentation/reset_password_dialog.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

// The dialog is held by QPointer because a successful reset closes it, and it may be deleted
// before the test ends.
class ResetPasswordDialogTest : public ::testing::Test {
protected:
    ResetPasswordDialogTest() : fake(std::make_shared<test::AccountFake>(harness.clock)) {
        harness.keepSecretsInMemory();
        harness.start({state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(fake))});
        dialog = new ResetPasswordDialog(*harness.container, QStringLiteral("ada@zelmo.local"), harness.window.get());
        dialog->open();
        test::AuthScreenHarness::settle();
    }
    // Runs before the members are destroyed, so the dialog goes while its container is alive. If
    // it has already deleted itself the pointer is null and nothing happens.
    ~ResetPasswordDialogTest() override { delete dialog.data(); }

    void press() {
        dialog->primaryButton()->click();
        test::AuthScreenHarness::settle();
    }

    test::AuthScreenHarness harness;
    std::shared_ptr<test::AccountFake> fake;
    QPointer<ResetPasswordDialog> dialog;
};

TEST_F(ResetPasswordDialogTest, WalksFromTheAddressToTheCodeAndBackKeepingWhatWasTyped) {
    EXPECT_EQ(dialog->title(), "Reset your password");
    dialog->emailField()->setText(QStringLiteral(" Ada@Zelmo.local "));
    press();
    // The address is passed on as typed, with its spaces and capitals; the dialog does not tidy
    // it.
    EXPECT_EQ(fake->calls, QStringList{"sendPasswordResetCode( Ada@Zelmo.local )"});
    ASSERT_EQ(dialog->step(), ResetPasswordDialog::Step::enterCode);
    EXPECT_EQ(dialog->title(), "Enter your code");
    EXPECT_EQ(harness.toast(), "If that email has an account, a reset code has been sent to it.");
    EXPECT_EQ(dialog->primaryButton()->text(), "Set new password");
    EXPECT_TRUE(dialog->codeField()->isVisible());
    EXPECT_FALSE(dialog->emailField()->isVisible());

    // Different passwords are refused here, without asking the server.
    dialog->codeField()->setText(QStringLiteral("123456"));
    // The two differ in one character, a letter o against a zero, so the comparison has to be
    // exact.
    dialog->newPasswordField()->setText(QStringLiteral("new-password"));
    dialog->confirmField()->setText(QStringLiteral("new-passw0rd"));
    press();
    EXPECT_EQ(dialog->error(), "The two passwords do not match.");
    // Still only the request for the code from the first step.
    EXPECT_EQ(fake->calls.size(), 1);
    EXPECT_TRUE(dialog->primaryButton()->isEnabled());

    dialog->anotherEmailButton()->click();
    EXPECT_EQ(dialog->step(), ResetPasswordDialog::Step::sendCode);
    EXPECT_EQ(dialog->primaryButton()->text(), "Send code");
    // Going back changes the step but clears neither the code nor the error, so a user who returns
    // finds the entries again.
    EXPECT_EQ(dialog->codeField()->text(), "123456");
    EXPECT_EQ(dialog->error(), "The two passwords do not match.");
}

TEST_F(ResetPasswordDialogTest, AServerRefusalShowsItsOwnTextAndSuccessClosesTheDialog) {
    // Sends the address given by the fixture, which brings the dialog to the code step.
    press();
    dialog->codeField()->setText(QStringLiteral(" 654321 "));
    dialog->newPasswordField()->setText(QStringLiteral(" spaced pass "));
    dialog->confirmField()->setText(QStringLiteral(" spaced pass "));
    fake->failure = QStringLiteral("That code is not valid or has expired.");
    press();
    EXPECT_EQ(dialog->error(), "That code is not valid or has expired.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isBusy());

    // The fields are left alone, so the second press repeats the same request and shows that a
    // refusal does not block another try.
    fake->failure.reset();
    press();
    // The code and password arrive with their spaces, which in a password are part of it. The
    // address is the one from the first step.
    EXPECT_EQ(fake->calls.last(), "confirmPasswordReset( 654321 ,ada@zelmo.local, spaced pass )");
    // Holds whether the dialog is only hidden or already deleted.
    EXPECT_FALSE(dialog && dialog->isVisible());
    EXPECT_EQ(harness.toast(), "Password changed. Sign in with it now.");
}

}  // namespace
