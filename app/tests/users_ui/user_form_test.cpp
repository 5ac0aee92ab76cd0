/*
 * Drives the user form as a person would, by filling fields and clicking buttons, then checks its
 * errors, the requests it sends and the answer it ends with. Opening a form starts a coroutine
 * that waits for the dialog and stores its answer in the fixture, so an empty answer means the
 * form is still open. Replies come from pairs of status and body that a test can replace before
 * saving. The last test holds requests back to close the page in the middle of a save.
 */
#include "users_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/users/application/users_provider.h"
#include "features/users/presentation/user_form_dialog.h"
#include "features/users/presentation/widgets/role_explainer.h"
#include "features/users/presentation/widgets/role_style.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zelmo;

namespace {

// The user form over an empty page: what it checks, what it sends and how it ends.
class UserFormTest : public test::UsersUiFixture {
protected:
    UserFormTest() { show(new QWidget, 1280, 800); }
    // A form still open answers as it closes, into this test's members: close it while they exist.
    ~UserFormTest() override { closeDialogs(); }

    // Opens the form (for `existing` when given) and keeps its answer.
    UserFormDialog* open(std::optional<Profile> existing = std::nullopt) {
        // Clears the answer of an earlier form, or waiting for an answer would end at once with
        // the old one.
        answer.reset();
        // The test and profile are parameters, not captures. A coroutine copies its parameters
        // into its own frame, whereas captures live in the lambda object, which is gone at the end
        // of this statement while the coroutine still waits for the dialog.
        [](UserFormTest* test, std::optional<Profile> profile) -> QCoro::Task<> {
            QCoro::Task<bool> asking = UserFormDialog::show(*test->container, test->shownScreen(), std::move(profile));
            test->answer = co_await std::move(asking);
        }(this, std::move(existing));
        // Gives the dialog time to appear before it is looked up.
        settle();
        return openDialog<UserFormDialog>();
    }
    void fill(UserFormDialog* form, const QString& name, const QString& email) {
        form->nameField()->setText(name);
        form->emailField()->setText(email);
    }
    // Empty while the form is open, true once it has saved, false when it was cancelled.
    std::optional<bool> answer;
};

TEST_F(UserFormTest, FieldsAreCheckedOnSaveAndNothingIsSentUntilTheyPass) {
    UserFormDialog* form = open();
    ASSERT_NE(form, nullptr);
    // A new account starts with a generated password already filled in.
    EXPECT_EQ(form->passwordField()->text().size(), 14);
    // The errors are listed in field order: name, e-mail, password. The first row expects two
    // together, so checking must not stop at the first bad field. "ann@nodot" is refused for
    // lacking a dot after the @, and "Seven77" is one character short of eight.
    const struct {
        const char* name;
        const char* email;
        const char* password;
        QStringList errors;
    } cases[] = {
        {"  ", "ann@nodot", "Long-enough", {"Full name is required", "Enter a valid email address"}},
        {"Ann", " ", "Long-enough", {"Email is required"}},
        {"Ann", "ann lee@x.co", "Long-enough", {"Enter a valid email address"}},
        {"Ann", "ann@x.co", "Seven77", {"Use at least 8 characters"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(form, QString::fromLatin1(c.name), QString::fromLatin1(c.email));
        form->passwordField()->setText(QString::fromLatin1(c.password));
        form->saveButton()->click();
        settle();
        QStringList errors;
        for (TextField* field : {form->nameField(), form->emailField(), form->passwordField()}) {
            if (field->error()) {
                errors << *field->error();
            }
        }
        EXPECT_EQ(errors, c.errors);
        // The same form is used for the whole table, so this also shows that no earlier row has
        // sent anything.
        EXPECT_TRUE(calls(QStringLiteral("create-user")).empty());
    }
    // Eight characters, spaces counted as typed, pass.
    form->passwordField()->setText(QStringLiteral("Eight 88"));
    // The last row left a valid name and address in the form, so the password was all that still
    // stood in the way.
    form->saveButton()->click();
    waitFor([this] { return answer.has_value(); }, 300);
    ASSERT_EQ(calls(QStringLiteral("create-user")).size(), 1u);
    EXPECT_EQ(calls(QStringLiteral("create-user"))[0]["password"], "Eight 88");
    EXPECT_EQ(answer, true);
}

TEST_F(UserFormTest, AnExtensionIsTwoToSixDigitsAndANameNoLongerThanANamesRoom) {
    UserFormDialog* form = open();
    ASSERT_NE(form, nullptr);
    fill(form, QString(), QStringLiteral("ann@x.co"));
    // Inserts at the cursor as a paste does. Of the 5000 letters 120 stay, and those same 120 are
    // found in the request at the end.
    form->nameField()->input()->insert(QString(5000, u'N'));
    EXPECT_EQ(form->nameField()->text().size(), 120);
    QLineEdit* extension = form->extensionField()->input();
    // What is typed or pasted stays as it is, and the field says at once that it is no extension.
    QTest::keyClicks(extension, QStringLiteral("12ab12ab"));
    EXPECT_EQ(extension->text(), QStringLiteral("12ab12ab"));
    EXPECT_EQ(form->extensionField()->error(), QStringLiteral("Use 2 to 6 digits"));
    // An extension is optional, so emptying the field takes the error away at once.
    extension->clear();
    EXPECT_EQ(form->extensionField()->error(), std::nullopt);
    extension->insert(QStringLiteral("1234567"));
    EXPECT_EQ(extension->text(), QStringLiteral("1234567"));
    EXPECT_EQ(form->extensionField()->error(), QStringLiteral("Use 2 to 6 digits"));
    extension->clear();
    // A first digit is on its way to an extension: nothing is said until saving.
    QTest::keyClicks(extension, QStringLiteral("7"));
    EXPECT_EQ(form->extensionField()->error(), std::nullopt);
    // One digit, letters or a seventh digit are refused on saving.
    for (const char* text : {"7", "12ab12ab", "1234567"}) {
        SCOPED_TRACE(text);
        // The lone "7" drew no error while being typed but is refused here: saving applies the
        // full rule of two to six digits.
        form->extensionField()->setText(QString::fromLatin1(text));
        form->saveButton()->click();
        settle();
        EXPECT_EQ(form->extensionField()->error(), QStringLiteral("Use 2 to 6 digits"));
        EXPECT_TRUE(calls(QStringLiteral("create-user")).empty());
    }
    form->extensionField()->setText(QStringLiteral("2031"));
    form->saveButton()->click();
    waitFor([this] { return answer.has_value(); }, 300);
    ASSERT_EQ(calls(QStringLiteral("create-user")).size(), 1u);
    EXPECT_EQ(calls(QStringLiteral("create-user"))[0]["extension"], "2031");
    EXPECT_EQ(calls(QStringLiteral("create-user"))[0]["full_name"], std::string(120, 'N'));
}

TEST_F(UserFormTest, ANewAccountIsSentWithTheChosenRoleAndProvisionedUnlessTurnedOff) {
    for (const bool provision : {true, false}) {
        SCOPED_TRACE(provision);
        // Drops the first round's requests, so the counts below belong to this round.
        transport->requests.clear();
        UserFormDialog* form = open();
        fill(form, QStringLiteral(" Mia Member "), QStringLiteral(" mia@zelmo.test "));
        // Spaces alone count as no extension, so the expected body has no such key.
        form->extensionField()->setText(QStringLiteral("   "));
        // Entry 3 is the member role, as the explainer text and the sent body confirm.
        choose(form->roleDropdown(), 3);
        EXPECT_EQ(form->roleExplainer()->text(), RoleStyle::description(AppRole::member));
        form->provisionSwitch()->setChecked(provision);
        // Read before saving, because a successful save closes the form.
        const QString password = form->passwordField()->text();
        form->saveButton()->click();
        waitFor([this] { return answer.has_value(); });
        EXPECT_EQ(answer, true);
        ASSERT_EQ(calls(QStringLiteral("create-user")).size(), 1u);
        // Comparing the dumped text also catches a key that should not be there, which looking up
        // single keys would miss.
        EXPECT_EQ(calls(QStringLiteral("create-user"))[0].dump(),
                  Json({{"action", "create"}, {"full_name", "Mia Member"}, {"email", "mia@zelmo.test"},
                        {"password", password.toStdString()}, {"role", "member"}, {"is_active", true}})
                      .dump());
        // The credential is requested separately from the account, and not at all with the switch
        // off.
        EXPECT_EQ(calls(QStringLiteral("provision-sip-credential")).size(), provision ? 1u : 0u);
    }
}

TEST_F(UserFormTest, AFailedProvisioningAfterCreationIsOnlyAWarning) {
    provisionReply = {409, Json{{"error", "Set the Credential Connection ID in Telnyx Settings first."}}};
    UserFormDialog* form = open();
    fill(form, QStringLiteral("Ann Lee"), QStringLiteral("ann@zelmo.test"));
    form->saveButton()->click();
    waitFor([this] { return answer.has_value(); });
    // The account exists by now, so the form ends as saved and the missing credential is told in a
    // toast.
    EXPECT_EQ(answer, true);
    EXPECT_EQ(toastText(), QStringLiteral("Account created, but the softphone credential could not be provisioned. Use Provision on "
                                          "the Users table to retry."));

    // A failed creation keeps the form open with what was typed.
    createReply = {409, Json{{"error", "An account with that email already exists."}}};
    form = open();
    fill(form, QStringLiteral("Ann Lee"), QStringLiteral("ann@zelmo.test"));
    form->saveButton()->click();
    settle();
    // The warning from the first half may still be on screen. Waiting for it to go keeps the next
    // line from reading the old toast.
    waitFor([this] { return !toastText().contains(QStringLiteral("softphone")); });
    EXPECT_EQ(toastText(), QStringLiteral("An account with that email already exists."));
    // open() had cleared the answer, so an empty one here means the second form has not closed.
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Ann Lee"));
}

TEST_F(UserFormTest, ThePasswordCanBeShownHiddenRegeneratedAndCopied) {
    UserFormDialog* form = open();
    QLineEdit* input = form->passwordField()->input();
    // The password starts readable, and the button's tooltip names what a click will do, not the
    // present state.
    EXPECT_EQ(input->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form->showPasswordButton()->toolTip(), QStringLiteral("Hide"));
    form->showPasswordButton()->click();
    EXPECT_EQ(input->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->showPasswordButton()->toolTip(), QStringLiteral("Show"));

    // Kept to show that regenerating replaces the password. The clipboard must later hold the new
    // one.
    const QString first = form->passwordField()->text();
    form->regenerateButton()->click();
    EXPECT_NE(form->passwordField()->text(), first);
    EXPECT_EQ(form->passwordField()->text().size(), 14);
    form->copyButton()->click();
    settle();
    EXPECT_EQ(QApplication::clipboard()->text(), form->passwordField()->text());
    EXPECT_EQ(toastText(), QStringLiteral("Password copied."));
}

TEST_F(UserFormTest, AnExistingAccountIsUpdatedWithoutAPasswordAndCancelSendsNothing) {
    Profile::Fields fields;
    fields.id = QStringLiteral("u-7");
    fields.fullName = QStringLiteral("Ben Agent");
    fields.email = QStringLiteral("ben@zelmo.test");
    fields.role = AppRole::agent;
    // An inactive account shows that the switch takes its state from the profile, since a new
    // account is sent as active.
    fields.isActive = false;
    UserFormDialog* form = open(Profile(fields));
    ASSERT_NE(form, nullptr);
    // An edit has neither a password field nor a provisioning switch, so code shared with creation
    // must expect null from both.
    EXPECT_EQ(form->passwordField(), nullptr);
    EXPECT_EQ(form->provisionSwitch(), nullptr);
    EXPECT_FALSE(form->activeSwitch()->isChecked());
    form->cancelButton()->click();
    waitFor([this] { return answer.has_value(); });
    EXPECT_EQ(answer, false);
    // Not just the save: opening and cancelling an edit may send no request of any kind.
    EXPECT_TRUE(transport->requests.empty());

    form = open(Profile(fields));
    form->extensionField()->setText(QStringLiteral(" 2044 "));
    form->saveButton()->click();
    waitFor([this] { return answer.has_value(); });
    EXPECT_EQ(answer, true);
    ASSERT_EQ(calls(QStringLiteral("create-user")).size(), 1u);
    // The extension loses its outer spaces, the untouched fields go out as they were, and there is
    // no password key.
    EXPECT_EQ(calls(QStringLiteral("create-user"))[0].dump(),
              Json({{"action", "update"}, {"user_id", "u-7"}, {"full_name", "Ben Agent"}, {"email", "ben@zelmo.test"},
                    {"role", "agent"}, {"extension", "2044"}, {"is_active", false}})
                  .dump());
}

// A save goes on when the user leaves the page while it runs: the users are read again, and what went
// wrong is told on the window.
TEST_F(UserFormTest, ASaveOutlivesItsPageRereadingTheUsersAndTellingTheWindowWhatWentWrong) {
    Profile::Fields fields;
    fields.id = QStringLiteral("u-7");
    fields.fullName = QStringLiteral("Ben Agent");
    fields.email = QStringLiteral("ben@zelmo.test");
    fields.role = AppRole::agent;
    // The replies the fixture starts with are kept here, because the loop below overwrites both
    // members.
    const std::pair<int, Json> created = createReply;
    const std::pair<int, Json> provisioned = provisionReply;
    const std::pair<int, Json> refused{409, Json{{"error", "An account with that email already exists."}}};
    const std::pair<int, Json> noConnection{409, Json{{"error", "Set the Credential Connection ID in Telnyx Settings first."}}};
    // A row without an existing profile creates an account, and an empty `told` means the window
    // must stay silent.
    struct Case {
        const char* name;
        std::optional<Profile> existing;
        std::pair<int, Json> create;
        std::pair<int, Json> provision;
        QString told;  // on the window, once the page has gone
    };
    const Case cases[] = {
        {"an edit", Profile(fields), created, provisioned, QString()},
        {"a refused creation", std::nullopt, refused, provisioned, QStringLiteral("An account with that email already exists.")},
        {"a creation without its credential", std::nullopt, created, noConnection,
         QStringLiteral("Account created, but the softphone credential could not be provisioned. Use Provision on the Users table "
                        "to retry.")},
    };
    // Another page still lists the users.
    const state::ProviderSubscription listed = container->listen(usersProvider, [](const auto&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round closed its page, so the form needs a new one to open over.
        show(new QWidget, 1280, 800);
        createReply = c.create;
        provisionReply = c.provision;
        UserFormDialog* form = open(c.existing);
        ASSERT_NE(form, nullptr);
        if (!c.existing) {
            fill(form, QStringLiteral("Ann Lee"), QStringLiteral("ann@zelmo.test"));
        }
        // Lets a list read already under way finish first. Otherwise it could be counted later as
        // the one the save brings about.
        waitFor([&] { return !container->read(usersProvider).isLoading(); });
        const int reads = listReads();
        // Keeps the save waiting for its reply, so the page can be closed while it runs.
        holdRequests();
        form->saveButton()->click();
        // Closing the page before the request has gone out would test a different case, so this
        // must hold before going on.
        ASSERT_TRUE(waitFor([this] { return !calls(QStringLiteral("create-user")).empty(); }));

        closeScreen();
        // The reply may arrive only after the page is gone, so this has to follow closeScreen().
        releaseRequests();

        // A refused creation changes no user, so a second read is expected just where the account
        // was stored.
        if (c.create.first == 200) {
            EXPECT_TRUE(waitFor([&] { return listReads() > reads; }));
        }
        // A message arrives some time after the reply, so it is waited for. Silence can't be
        // waited for and is simply checked below.
        if (!c.told.isEmpty()) {
            waitFor([this] { return host->current() != nullptr; });
        }
        const QString told = host->current() ? host->current()->message() : QString();
        EXPECT_EQ(told, c.told);
        // The toast host and the request list outlast a round. A message left over could pass for
        // the next one's, and an old create-user request would end the next wait before its save
        // had begun.
        host->dismiss();
        transport->requests.clear();
    }
}

}  // namespace
