/*
 * Drives the users screen through its own widgets against a scripted backend and checks cells,
 * toasts and the request bodies that were recorded. A test starts with openUsers, since the
 * helpers dereference the screen it sets; it then emits table signals or clicks dialogs and reads
 * the outcome. Replies arrive through the event loop, so state is read after settle or waitFor.
 * The handler never changes the seeded rows: a successful deactivation or deletion shows up in
 * toasts and requests, while a reloaded list still holds the same four users.
 */
#include "users_ui_fixture.h"

#include "features/users/presentation/users_screen.h"
#include "features/users/presentation/users_table.h"
#include "features/users/presentation/widgets/user_password_reset_dialog.h"
#include "features/users/presentation/widgets/copyable_secret.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace zelmo;
using test::UserRow;

namespace {

class UsersScreenTest : public test::UsersUiFixture {
protected:
    UsersScreenTest() {
        // Fields left out take the UserRow defaults, which matter here: Ann has no role given and
        // is therefore the one agent, and Mia is offline. The figures in the tile tests are
        // counted from these four rows.
        rows = {
            UserRow{.id = kOwnId, .name = QStringLiteral("Dana Demo"), .role = QStringLiteral("super_admin"),
                    .extension = QStringLiteral("2001"), .presence = QStringLiteral("available"),
                    .credentialId = QStringLiteral("cred-1"), .sipUsername = QStringLiteral("gencreddana"),
                    .number = QStringLiteral("+12125550110")},
            UserRow{.id = QStringLiteral("u-ann"), .name = QStringLiteral("Ann Lee"), .extension = QStringLiteral("2015"),
                    .presence = QStringLiteral("busy")},
            UserRow{.id = QStringLiteral("u-ben"), .name = QStringLiteral("Ben Cruz"), .role = QStringLiteral("admin"),
                    .presence = QStringLiteral("available"), .credentialId = QStringLiteral("cred-2"), .active = false},
            UserRow{.id = QStringLiteral("u-mia"), .name = QStringLiteral("Mia Member"), .role = QStringLiteral("member")},
        };
    }

    const DataTableModel& model() const { return *screen->table()->model(); }
    // Looks the row up by id, so tests do not depend on the order of the list. The id must be one
    // the model currently lists.
    const DataCell& cell(const QString& id, int column) const { return model().row(model().rowOf(id)).cells[column]; }
    void act(const QString& id, const char* action) {
        // Emitting the signal skips the painted button and with it the button's disabled state, so
        // a test can check that the screen itself refuses an action.
        emit screen->table()->actionTriggered(id, QString::fromLatin1(action));
        settle();
    }
    // Triggers the item of the open menu reading `text`; false when there is none or it is disabled.
    bool pick(const QString& text) {
        QMenu* menu = screen->openMenu();
        if (!menu) {
            return false;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == text && action->isEnabled()) {
                // Triggering an action from code does not close its menu, hence the explicit close
                // before the event loop runs.
                action->trigger();
                menu->close();
                settle();
                return true;
            }
        }
        // The menu stays open after a miss, so several texts can be tried in turn on one menu.
        return false;
    }
    // Returns false without clicking when no confirmation is visible or its title differs, so
    // asserting on the result also checks which question was asked.
    bool answerConfirm(const QString& title, bool yes) {
        auto* dialog = openDialog<ConfirmDialog>();
        if (!dialog || dialog->windowTitle() != title) {
            return false;
        }
        (yes ? dialog->actionButton() : dialog->dismissButton())->click();
        // The condition is never true, so this is a fixed pause that lets the event loop process
        // the answer.
        waitFor([] { return false; }, 30);
        settle();
        return true;
    }
};

TEST_F(UsersScreenTest, TilesSummariseTheListedUsers) {
    openUsers();
    // Ann and Dana are active and not offline, which makes 2 online. Dana and Ben hold
    // credentials, so 2 are ready even though Ben is inactive; Ann and Mia are the 2 who cannot
    // register. Only Dana has a number.
    EXPECT_EQ(statTexts(screen->tiles()),
              (QStringList{"USERS|4|1 inactive", "ONLINE|2", "SOFTPHONE READY|2|2 cannot register yet",
                           "CAN RECEIVE INBOUND|1|Have a number assigned"}));
    // An inactive user who shows as available is neither online nor coloured by presence.
    EXPECT_EQ(cell(QStringLiteral("u-ben"), UsersTable::name).color, QColor(0x94A3B8));
    EXPECT_EQ(cell(QStringLiteral("u-ann"), UsersTable::ext).text, QStringLiteral("2015"));
    EXPECT_EQ(cell(QStringLiteral("u-mia"), UsersTable::ext).text, QStringLiteral("--"));
    EXPECT_EQ(cell(QStringLiteral("u-mia"), UsersTable::number).text, QStringLiteral("None"));
    EXPECT_EQ(cell(QStringLiteral("u-ben"), UsersTable::softphone).toolTip, QStringLiteral("SIP user unknown"));
    EXPECT_EQ(cell(kOwnId, UsersTable::softphone).toolTip, QStringLiteral("SIP user gencreddana"));

    // An agent filter with a search that matches nobody: zeros, and everyone "can register".
    choose(screen->roleDropdown(), 3);
    screen->searchField()->setText(QStringLiteral("nobody here"));
    // The tiles may be read only once the filtered list is in; before that they would still sum up
    // the four users.
    waitFor([this] { return screen->table()->page() == DataTable::Page::empty; });
    EXPECT_EQ(statTexts(screen->tiles()),
              (QStringList{"USERS|0|0 inactive", "ONLINE|0", "SOFTPHONE READY|0|Everyone can register",
                           "CAN RECEIVE INBOUND|0|Have a number assigned"}));
}

TEST_F(UsersScreenTest, TheSignedInUserCanNeitherDeactivateNorDeleteThemselves) {
    openUsers();
    const QList<CellAction> own = cell(kOwnId, UsersTable::actions).actions;
    // Fatal on a mismatch, because the indexing below needs all three entries.
    ASSERT_EQ(own.size(), 3);
    EXPECT_TRUE(own[0].enabled);
    EXPECT_FALSE(own[1].enabled);
    EXPECT_EQ(own[1].toolTip, QStringLiteral("You cannot deactivate your own account"));
    EXPECT_EQ(cell(QStringLiteral("u-ann"), UsersTable::actions).actions[1].toolTip, QStringLiteral("Deactivate"));
    EXPECT_EQ(cell(QStringLiteral("u-ben"), UsersTable::actions).actions[1].toolTip, QStringLiteral("Reactivate"));

    // The signal is sent despite the disabled button, and no confirmation may open.
    act(kOwnId, "toggle");
    EXPECT_EQ(openDialog<ConfirmDialog>(), nullptr);
    act(kOwnId, "more");
    // pick returns false both for a missing item and for a disabled one, so these two lines prove
    // only that neither text can be chosen.
    EXPECT_FALSE(pick(QStringLiteral("Cannot delete yourself")));
    EXPECT_FALSE(pick(QStringLiteral("Delete user")));
    EXPECT_TRUE(pick(QStringLiteral("Reset password")));
    auto* reset = openDialog<UserPasswordResetDialog>();
    ASSERT_NE(reset, nullptr);
    // Read before the click, because the request must carry exactly the password the dialog
    // displayed.
    const QString shown = reset->secret()->text();
    reset->actionButton()->click();
    waitFor([this] { return !calls(QStringLiteral("create-user")).empty(); });
    ASSERT_EQ(calls(QStringLiteral("create-user")).size(), 1u);
    // Comparing the whole body also catches extra fields, not just wrong values.
    EXPECT_EQ(calls(QStringLiteral("create-user"))[0].dump(),
              Json({{"action", "reset_password"}, {"user_id", kOwnId.toStdString()}, {"password", shown.toStdString()}}).dump());
    waitFor([this] { return toastText() == QStringLiteral("Password reset."); });
    // Repeats the awaited condition so that a timeout is reported together with the toast that was
    // really there.
    EXPECT_EQ(toastText(), QStringLiteral("Password reset."));
}

TEST_F(UsersScreenTest, ProvisioningShowsTheNewSipUserAndRevokingAsksFirst) {
    openUsers();
    const int reads = listReads();
    transport->clock = &clock;
    // With the transport on the test clock, the reply is held back until the clock is moved, which
    // keeps the busy state in place long enough to be checked.
    transport->latency = std::chrono::seconds(1);
    emit screen->table()->provisionRequested(QStringLiteral("u-ann"));
    settle();
    EXPECT_EQ(cell(QStringLiteral("u-ann"), UsersTable::softphone).text, QStringLiteral("busy"));
    // Two seconds go past the one second of latency and release the reply. Latency then returns to
    // zero so that later requests, such as the list reload, need no further clock step.
    clock.advance(std::chrono::seconds(2));
    transport->latency = std::chrono::milliseconds(0);
    waitFor([this] { return !toastText().isEmpty(); });
    // The SIP user comes from the default provisionReply, and "Ann" is the first word of "Ann
    // Lee".
    EXPECT_EQ(toastText(), QStringLiteral("Credential provisioned (gencredabc). Ann can now register."));
    EXPECT_GT(listReads(), reads);
    // The seeded row still has no credential after the reload, so the test asks only that the busy
    // text is gone.
    EXPECT_NE(cell(QStringLiteral("u-ann"), UsersTable::softphone).text, QStringLiteral("busy"));

    // A failure leaves the busy state too, with the backend's sentence.
    provisionReply = {502, Json{{"error", "The telephony provider is not responding. Try again shortly."}}};
    emit screen->table()->provisionRequested(QStringLiteral("u-mia"));
    // Waits for this particular sentence, as the earlier success toast may still be the first one.
    waitFor([this] { return toastText().startsWith(QStringLiteral("The telephony")); });
    EXPECT_EQ(toastText(), QStringLiteral("The telephony provider is not responding. Try again shortly."));
    EXPECT_NE(cell(QStringLiteral("u-mia"), UsersTable::softphone).text, QStringLiteral("busy"));

    provisionReply = {200, Json{{"success", true}}};
    // Dismissing comes first and must send nothing; accepting then sends the single revoke.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        emit screen->table()->softphoneMenuRequested(kOwnId, QPoint(400, 300));
        ASSERT_TRUE(pick(QStringLiteral("Revoke")));
        ASSERT_TRUE(answerConfirm(QStringLiteral("Revoke softphone credential?"), yes));
    }
    waitFor([this] { return toastText() == QStringLiteral("Credential revoked."); });
    const std::vector<Json> sent = calls(QStringLiteral("provision-sip-credential"));
    // Two provision requests, for Ann and Mia, plus one revoke. A dismissed confirmation that
    // still sent its request would make it four.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].dump(), Json({{"action", "revoke"}, {"user_id", kOwnId.toStdString()}}).dump());
    EXPECT_EQ(toastText(), QStringLiteral("Credential revoked."));
}

TEST_F(UsersScreenTest, DeactivatingAndDeletingAskFirstAndSayWhatHappened) {
    openUsers();
    act(QStringLiteral("u-ann"), "toggle");
    ASSERT_TRUE(answerConfirm(QStringLiteral("Deactivate account?"), true));
    waitFor([this] { return !toastText().isEmpty(); });
    EXPECT_EQ(toastText(), QStringLiteral("Account deactivated."));
    act(QStringLiteral("u-ben"), "toggle");
    ASSERT_TRUE(answerConfirm(QStringLiteral("Reactivate account?"), true));
    // Waiting for any toast would not do here, since the one from the deactivation may still be
    // showing.
    waitFor([this] { return toastText() == QStringLiteral("Account reactivated."); });
    act(QStringLiteral("u-mia"), "more");
    ASSERT_TRUE(pick(QStringLiteral("Delete user")));
    ASSERT_TRUE(answerConfirm(QStringLiteral("Delete user permanently?"), true));
    waitFor([this] { return toastText() == QStringLiteral("User deleted."); });
    const std::vector<Json> sent = calls(QStringLiteral("create-user"));
    // Toggling and deleting go to the same function, so the bodies are told apart by their order:
    // Ann, Ben, Mia.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["is_active"], false);
    EXPECT_EQ(sent[1]["is_active"], true);
    EXPECT_EQ(sent[2].dump(), Json({{"action", "delete"}, {"user_id", "u-mia"}}).dump());

    // A refusal shows the backend's sentence.
    createReply = {403, Json{{"error", "Only super admins can manage users."}}};
    // Ann is still active in the seeded rows, so toggling her again asks to deactivate, not to
    // reactivate.
    act(QStringLiteral("u-ann"), "toggle");
    ASSERT_TRUE(answerConfirm(QStringLiteral("Deactivate account?"), true));
    waitFor([this] { return toastText() == QStringLiteral("Only super admins can manage users."); });
    EXPECT_EQ(toastText(), QStringLiteral("Only super admins can manage users."));
}

TEST_F(UsersScreenTest, TheSearchAndTheRoleAreKeptAndShownAfterComingBack) {
    openUsers();
    choose(screen->roleDropdown(), 3);
    screen->searchField()->setText(QStringLiteral("ann"));
    // Makes sure the filters have taken effect before the screen is closed.
    waitFor([this] { return model().rowCount() == 1; });
    closeScreen();
    openUsers();
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("ann"));
    EXPECT_EQ(screen->roleDropdown()->combo()->currentText(), QStringLiteral("Agent"));
    waitFor([this] { return screen->table()->page() == DataTable::Page::rows; });
    // Either filter alone would leave just Ann, so the count cannot show that both survived. The
    // field, the dropdown and the query are therefore checked separately.
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_TRUE(lastQuery(QStringLiteral("/profiles")).contains(QStringLiteral("role=eq.agent")));
}

TEST_F(UsersScreenTest, AFailedListShowsTheErrorAndNoTiles) {
    // Must be set before opening, because the handler reads the flag when the list request comes
    // in.
    listFails = true;
    openUsers();
    waitFor([this] { return screen->table()->page() == DataTable::Page::error; });
    EXPECT_EQ(screen->table()->page(), DataTable::Page::error);
    // Accepts tiles that were never created as well as hidden ones. isVisibleTo asks about
    // visibility relative to the screen, whatever the state of the window around it.
    EXPECT_FALSE(screen->tiles() && screen->tiles()->isVisibleTo(screen));
}

}  // namespace
