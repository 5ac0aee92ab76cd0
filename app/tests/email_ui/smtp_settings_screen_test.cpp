/*
 * Drives the SMTP settings page through its own widgets and compares three things: what it shows,
 * which requests leave, and what the backend has been set to answer. A test first puts rows in
 * `settingsRows` or a reply in `functionReply`, then triggers the read or call that uses them.
 * Once a page has been opened, a changed row shows after the provider is invalidated or a save has
 * gone through. Requests are counted before and after a step, so that one held back is noticed as
 * well as one sent. The delivery log's line of details is tested alone, without a page.
 */
#include "email_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/email/application/email_providers.h"
#include "features/email/presentation/email_log_list.h"
#include "features/email/presentation/smtp_password_note.h"
#include "features/email/presentation/smtp_settings_form.h"
#include "features/email/presentation/smtp_settings_screen.h"
#include "features/email/presentation/smtp_status_banner.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace zelmo;

namespace {

class SmtpSettingsScreenTest : public test::EmailUiFixture {
protected:
    // The PATCH requests recorded so far. Tests compare the count before and after a step, as a
    // save that validation blocks leaves no request to look at.
    std::vector<supabase::HttpRequest> saves() const { return sent(QStringLiteral("/smtp_settings"), "PATCH"); }

    // Clicks the form's own button and waits until it is no longer saving, so blocked and finished
    // saves both return here. A failed ASSERT leaves this helper, not the test that called it.
    void save() {
        form()->saveButton()->click();
        ASSERT_TRUE(waitFor([&] { return !form()->isSaving(); }));
        settle();
    }

    // Starts from the fixture's settings and overwrites the given keys, so a case names just what
    // differs: `row({})` is the plain row, and `{"is_active", false}` changes that one value.
    static Json row(std::initializer_list<std::pair<const char*, Json>> changes) {
        Json settingsRow = settings();
        for (const auto& [key, value] : changes) {
            settingsRow[key] = value;
        }
        return settingsRow;
    }
};

TEST_F(SmtpSettingsScreenTest, TheBannerTellsWhetherTheStoredSettingsCanSend) {
    const struct {
        const char* name;
        Json row;
        QString title;
        QString text;
        QString password;
    } cases[] = {
        {"disabled", row({{"is_active", false}}), QStringLiteral("Sending is disabled"),
         QStringLiteral("No confirmation emails will go out until this is switched back on."), QStringLiteral("Password is set")},
        {"ready", row({}), QStringLiteral("Ready to send"),
         QStringLiteral("Confirmations will go out from no-reply@example.com."), QStringLiteral("Password is set")},
        {"incomplete", row({{"from_email", "  "}}), QStringLiteral("Incomplete"),
         QStringLiteral("Fill in the host, username and From address to start sending."), QStringLiteral("Password is set")},
        {"no password", row({{"password_set", false}}), QStringLiteral("No password secret"),
         QStringLiteral("Set the SMTP_PASSWORD secret before anything can send."), QStringLiteral("Password is not set")},
    };
    // The provider is invalidated in each round before the page opens, because a value kept from
    // the round before would otherwise hide the new row.
    for (const auto& c : cases) {
        settingsRows = Json::array({c.row});
        container->invalidate(smtpSettingsProvider);
        openSmtp();
        ASSERT_NE(form(), nullptr) << c.name;
        EXPECT_EQ(form()->banner()->title(), c.title) << c.name;
        EXPECT_EQ(form()->banner()->text(), c.text) << c.name;
        EXPECT_EQ(form()->passwordNote()->stateText(), c.password) << c.name;
        // Being switched off does not disable the test button: the "disabled" row has a password
        // and a From address, so the button is expected to work. A missing password or a From
        // address of two spaces disables it.
        EXPECT_EQ(form()->testButton()->isEnabled(), c.row["password_set"] == true && c.row["from_email"] != "  ") << c.name;
    }
}

TEST_F(SmtpSettingsScreenTest, PageStatesFollowTheSettingsRead) {
    holdAnswers();
    openSmtp();
    // With the answers held, the page has nothing to show yet and must stand on the skeleton until
    // the clock moves on.
    EXPECT_NE(qobject_cast<TableSkeleton*>(smtpScreen->content()), nullptr) << "loading";
    clock.advance(std::chrono::seconds(2));
    settle();
    ASSERT_NE(form(), nullptr);

    // An empty array is a read that succeeds without finding a row, which has its own message,
    // apart from the failed read below.
    settingsRows = Json::array();
    container->invalidate(smtpSettingsProvider);
    clock.advance(std::chrono::seconds(4));
    settle();
    EXPECT_EQ(form(), nullptr);
    EXPECT_TRUE(labelTexts(smtpScreen->content()).contains(QStringLiteral("No SMTP row")));

    failing = {QStringLiteral("/smtp_settings")};
    container->invalidate(smtpSettingsProvider);
    clock.advance(std::chrono::seconds(4));
    settle();
    EXPECT_TRUE(labelTexts(smtpScreen->content()).contains(QStringLiteral("Something went wrong")));
}

TEST_F(SmtpSettingsScreenTest, PortsOutsideOneTo65535AndBlankRequiredFieldsBlockTheSave) {
    openSmtp();
    // The field is emptied first because digits already in it would count towards the limit of
    // five. Typing "1234567x" then keeps "12345": the sixth and seventh digits and the letter are
    // dropped.
    form()->portField()->input()->clear();
    type(form()->portField()->input(), QStringLiteral("1234567x"));
    EXPECT_EQ(form()->portField()->text(), QStringLiteral("12345")) << "digits only, at most five";

    // The values sit on both sides of each limit: 0 and 1, 65535 and 65536. The accepted ones come
    // after the refused ones, so "1" also shows that the error left by the empty port goes away.
    const struct {
        const char* port;
        bool saved;
    } cases[] = {{"0", false}, {"65536", false}, {"", false}, {"1", true}, {"65535", true}};
    for (const auto& c : cases) {
        const std::size_t before = saves().size();
        form()->portField()->setText(QString::fromLatin1(c.port));
        save();
        EXPECT_EQ(saves().size(), before + (c.saved ? 1 : 0)) << c.port;
        EXPECT_EQ(form()->portField()->error(), c.saved ? std::nullopt : std::optional(QStringLiteral("Enter a valid port.")))
            << c.port;
        if (c.saved) {
            // The port is typed as text but has to be sent as a number, so it is compared with an
            // int.
            EXPECT_EQ(bodyOf(saves().back())["port"], QString::fromLatin1(c.port).toInt()) << c.port;
        }
    }

    // The port still holds 65535 from the last case and is valid, so the blank host and username
    // are what block this save. Two spaces count as blank, just like an empty text.
    const std::size_t before = saves().size();
    form()->hostField()->setText(QStringLiteral("  "));
    form()->usernameField()->setText(QString());
    save();
    EXPECT_EQ(saves().size(), before);
    EXPECT_EQ(form()->hostField()->error(), QStringLiteral("A host is required."));
    EXPECT_EQ(form()->usernameField()->error(), QStringLiteral("A username is required."));
}

TEST_F(SmtpSettingsScreenTest, ChoosingAnEncryptionMovesOnlyItsUsualPort) {
    openSmtp();
    // Choices 0, 1 and 2 go with ports 587, 465 and 25. A port that is one of these moves along
    // with the choice, while 2525 and an empty field stay as they are. Neighbouring cases never
    // repeat a choice, so from the second on the selection really changes.
    const struct {
        QString portBefore;
        int choice;
        QString portAfter;
    } cases[] = {
        {QStringLiteral("587"), 1, QStringLiteral("465")},
        {QStringLiteral("465"), 2, QStringLiteral("25")},
        {QStringLiteral("25"), 0, QStringLiteral("587")},
        {QStringLiteral("2525"), 1, QStringLiteral("2525")},
        {QString(), 2, QString()},
    };
    for (const auto& c : cases) {
        form()->portField()->setText(c.portBefore);
        choose(form()->encryptionField(), c.choice);
        EXPECT_EQ(form()->portField()->text(), c.portAfter) << c.portBefore.toStdString() << " -> " << c.choice;
    }
    // The last case picked index 2, which the form reports under its stored name.
    EXPECT_EQ(form()->encryption(), QStringLiteral("none"));
}

TEST_F(SmtpSettingsScreenTest, AnUnknownStoredEncryptionIsShownAsNoChoiceAndSavedUnchanged) {
    settingsRows = Json::array({row({{"encryption", "starttls-legacy"}, {"reply_to", "   "}})});
    openSmtp();
    // An index of -1 is a combo box without a selection. The form still has to remember the stored
    // text, or the save below would replace it.
    EXPECT_EQ(form()->encryptionField()->combo()->currentIndex(), -1);
    form()->replyToField()->setText(QStringLiteral("   "));
    save();
    ASSERT_EQ(saves().size(), 1u);
    const Json body = bodyOf(saves().back());
    EXPECT_EQ(body["encryption"], "starttls-legacy");
    // A reply address of nothing but spaces is stored as null, not as an empty text.
    EXPECT_TRUE(body["reply_to"].is_null());
    EXPECT_FALSE(body.contains("password"));
    EXPECT_EQ(toastText(), QStringLiteral("SMTP settings saved."));

    // From here the update matches no row. That must be told as a refusal, although the same click
    // succeeded a moment ago.
    settingsUpdateMatches = false;
    save();
    EXPECT_EQ(toastText(), QStringLiteral("The SMTP settings were not saved. Only super admins can change them."));
}

TEST_F(SmtpSettingsScreenTest, TheBannerAndTestButtonFollowTheStoredRowNotTheForm) {
    // The empty host makes the stored row incomplete, so a host typed into the form must not
    // enable the button before it is saved.
    settingsRows = Json::array({row({{"host", ""}})});
    openSmtp();
    EXPECT_FALSE(form()->testButton()->isEnabled());
    form()->hostField()->setText(QStringLiteral("smtp.example.com"));
    form()->activeSwitch()->click();
    settle();
    EXPECT_FALSE(form()->testButton()->isEnabled()) << "typed but not saved";
    EXPECT_EQ(form()->banner()->title(), QStringLiteral("Incomplete")) << "switching off shows after the save";

    // The row is replaced before the save, because the page reads the settings again after it.
    // This row has a host and is switched off, which changes the banner's title and enables the
    // test button.
    settingsRows = Json::array({row({{"is_active", false}})});
    save();
    ASSERT_TRUE(waitFor([&] { return form()->banner()->title() == QStringLiteral("Sending is disabled"); }));
    EXPECT_FALSE(bodyOf(saves().back())["is_active"].get<bool>());
    EXPECT_TRUE(form()->testButton()->isEnabled());
    EXPECT_EQ(form()->hostField()->text(), QStringLiteral("smtp.example.com")) << "the form keeps what was typed";
}

TEST_F(SmtpSettingsScreenTest, ATestEmailGoesToTheProfilesAddressAndTheLogIsReadAgain) {
    openSmtp();
    const auto tests = [this] { return sent(QStringLiteral("/send-booking-confirmation"), "POST"); };
    const auto logReads = [this] { return sent(QStringLiteral("/email_logs"), "GET").size(); };
    // The page's first read of the log has to be over before reads are counted, or it could pass
    // for the one that follows a test e-mail.
    ASSERT_TRUE(waitFor([&] { return logReads() == 1; }));

    const struct {
        const char* name;
        Json reply;
        QString toast;
    } cases[] = {
        {"sent", Json{{"success", true}}, QStringLiteral("Test email sent to sam@example.com.")},
        {"refused", Json{{"error", "SMTP settings are incomplete"}}, QStringLiteral("SMTP settings are incomplete")},
    };
    for (const auto& c : cases) {
        functionReply = c.reply;
        // Counted before the click, so that the wait below needs a read that came later.
        const std::size_t reads = logReads();
        form()->testButton()->click();
        ASSERT_TRUE(waitFor([&] { return !form()->isTesting() && logReads() > reads; })) << c.name;
        settle();
        EXPECT_EQ(toastText(), c.toast) << c.name;
        // The request names the category even without a preview: the key is present and null.
        EXPECT_EQ(bodyOf(tests().back()), (Json{{"test_recipient", "sam@example.com"}, {"preview_category_id", nullptr}}))
            << c.name;
    }

    // This profile is left without an e-mail address, so the click must end in a toast with no
    // request sent.
    Profile::Fields fields;
    fields.id = kOwnId;
    fields.role = AppRole::superAdmin;
    signInAs(Profile(fields));
    openSmtp();
    const std::size_t before = tests().size();
    form()->testButton()->click();
    settle();
    EXPECT_EQ(toastText(), QStringLiteral("Your profile has no email address to test to."));
    EXPECT_EQ(tests().size(), before);
}

// The page goes while the test e-mail is on its way: the delivery log is read again all the same, and
// a refusal is told by the window.
TEST_F(SmtpSettingsScreenTest, ATestEmailOutlivesThePage) {
    const auto logReads = [this] { return sent(QStringLiteral("/email_logs"), "GET").size(); };
    const struct {
        const char* name;
        Json reply;
        std::optional<QString> windowSays;
    } cases[] = {
        {"sent", Json{{"success", true}}, std::nullopt},
        {"refused", Json{{"error", "SMTP settings are incomplete"}}, QStringLiteral("SMTP settings are incomplete")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        functionReply = c.reply;
        openSmtp();
        // Waiting for the log's value as well keeps the page's own first read out of the count
        // taken later.
        ASSERT_TRUE(waitFor([&] { return form() && container->read(email_templates::logsProvider).hasValue(); }));
        // The request must be recorded but stay unanswered, so that the page can close in between.
        holdRequests();
        form()->testButton()->click();
        ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/send-booking-confirmation"), "POST").empty(); }));

        closeScreen();
        // The pointer is cleared so that nothing reaches the closed page through it.
        smtpScreen = nullptr;
        const std::size_t reads = logReads();
        releaseRequests();
        container->read(email_templates::logsProvider);  // as the page opened next does
        EXPECT_TRUE(waitFor([&] { return logReads() > reads; })) << "the log was not read again";
        if (c.windowSays) {
            EXPECT_TRUE(waitFor([&] { return toastText() == *c.windowSays; })) << toastText().toStdString();
        } else {
            // A success has no page left to report to and stays silent; a refusal still gets a
            // toast.
            EXPECT_TRUE(toasts().isEmpty());
        }
        // Toasts and recorded requests are removed after each round. A request left over would end
        // the next round's wait for its own at once.
        for (ToastBar* toast : toasts()) {
            delete toast;
        }
        transport->requests.clear();
    }
}

TEST_F(SmtpSettingsScreenTest, TheLastChangeNamesTheSaverOrSomeone) {
    // 300 seconds before the test clock's time gives the "5m ago" in both lines, whatever the real
    // time is.
    const QString updated = clock.now().addSecs(-300).toString(Qt::ISODate);
    const struct {
        Json savedBy;
        QString line;
    } cases[] = {
        {Json{{"full_name", "Sam Super"}}, QStringLiteral("Last changed by Sam Super 5m ago")},
        {nullptr, QStringLiteral("Last changed by someone 5m ago")},
    };
    for (const auto& c : cases) {
        settingsRows = Json::array({row({{"updated_at", updated.toStdString()}, {"updated_by", c.savedBy}})});
        container->invalidate(smtpSettingsProvider);
        openSmtp();
        EXPECT_EQ(form()->lastChangeText(), c.line);
    }
}

TEST(EmailLogLine, JoinsWhatThereIsWithTheAttemptFromTheSecond) {
    EmailLogEntry entry;
    entry.recipient = QStringLiteral("a@example.com");
    EXPECT_EQ(EmailLogList::detailLine(entry), QStringLiteral("a@example.com"));
    entry.bookingReference = QStringLiteral("BK-2026-00184");
    entry.attempt = 2;
    entry.errorMessage = QStringLiteral("550 mailbox unavailable");
    EXPECT_EQ(EmailLogList::detailLine(entry), QStringLiteral("a@example.com  -  BK-2026-00184  -  attempt 2  -  550 mailbox unavailable"));
    // Empty parts are left out together with their separator, and a first attempt is not
    // mentioned, so the reference stands alone.
    entry.recipient.clear();
    entry.attempt = 1;
    entry.errorMessage = QString();
    EXPECT_EQ(EmailLogList::detailLine(entry), QStringLiteral("BK-2026-00184"));
}

}  // namespace

TEST_F(SmtpSettingsScreenTest, AReloadedRowIsFollowedOnlyWithoutEditsAndSaidWhenItChangedUnderThem) {
    openSmtp();
    const auto reloadWith = [&](const char* username) {
        settingsRows = Json::array({row({{"username", username}})});
        container->invalidate(smtpSettingsProvider);
        settle();
    };
    // Asks whether the note would show within the form, which does not depend on the window itself
    // being on screen.
    const auto saysChanged = [&] { return form()->storedChangedNote()->isVisibleTo(form()); };

    reloadWith("desk@example.com");
    ASSERT_TRUE(waitFor([&] { return form()->usernameField()->text() == QStringLiteral("desk@example.com"); }))
        << "an untouched form follows the stored row";
    EXPECT_FALSE(saysChanged());

    // This edit stops the form from following the stored row. Reloading the same username raises
    // no note, while a different one does and leaves both fields as they were.
    form()->hostField()->setText(QStringLiteral("smtp.other.com"));
    reloadWith("desk@example.com");
    EXPECT_FALSE(saysChanged()) << "nothing changed under the edit";
    reloadWith("ops@example.com");
    ASSERT_TRUE(waitFor(saysChanged));
    EXPECT_EQ(form()->hostField()->text(), QStringLiteral("smtp.other.com"));
    EXPECT_EQ(form()->usernameField()->text(), QStringLiteral("desk@example.com"));
}
