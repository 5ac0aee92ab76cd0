/*
 * Drives the Telnyx settings screen through its form: loading, saving, syncing and the
 * diagnostics. The backend is a canned row that does not change when the form is saved, so saves
 * are checked by the body of the request that was sent, not by reading the row back. Most tests
 * set the row, call openForm() and work on the form it returns. The provider container lives as
 * long as the test, which is why openForm() drops the loaded row before it opens a page.
 */
#include "../widgets/ui_shot.h"
#include "telephony_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "core/theme/app_theme.h"
#include "features/telnyx_settings/application/telnyx_settings_providers.h"
#include "features/telnyx_settings/presentation/balance_dialog.h"
#include "features/telnyx_settings/presentation/settings_form.h"
#include "features/telnyx_settings/presentation/telnyx_settings_screen.h"
#include "features/telnyx_settings/presentation/widgets/masked_secret_field.h"
#include "features/telnyx_settings/presentation/widgets/readiness_card.h"
#include "features/telnyx_settings/presentation/widgets/webhook_urls_card.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmo {
namespace {

const QString kShots = QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/telephony");
// Used both to set the reply and to find requests. Replies are chosen by path and not by method,
// so a read, an update and an insert all get the same answer until a test changes it.
const QString kRow = QStringLiteral("/rest/v1/telnyx_settings");

// Builds the reply for one stored row; keys in extra replace those of the base row and the others
// stay. For example {"dlc_status": ""} still leaves conn-1 and the limit of 500. The row is
// wrapped in an array, since the table is read as a list.
Json settingsRow(Json extra = Json::object()) {
    Json row = Json::parse(R"({"id": "s1", "connection_id": "conn-1", "messaging_profile_id": "mp-1",
        "dlc_status": "approved", "api_key_set": true, "api_key_last_four": "abcd", "webhook_key_set": true,
        "recording_retention_days": 90, "spend_limit": 500})");
    row.update(extra);
    return Json::array({row});
}

// Starts with a complete row and two webhook addresses, so that openForm() can finish; it waits
// for the addresses to show.
class TelnyxSettingsScreenTest : public test::TelephonyUiFixture {
protected:
    TelnyxSettingsScreenTest() {
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        answer(kRow, settingsRow());
        answer(QStringLiteral("/telnyx-diagnostics"),
               Json::parse(R"({"voice_webhook_url": "http://127.0.0.1:54321/functions/v1/telnyx-voice-webhook",
                               "sms_webhook_url": "http://127.0.0.1:54321/functions/v1/telnyx-sms-webhook"})"));
    }
    // PageShots ends in the dark theme, which would otherwise stay on the application for the
    // tests after it.
    ~TelnyxSettingsScreenTest() override { AppTheme::light().applyTo(*qApp); }

    // Opens the screen on the row that answer() holds at this moment and returns its form, or null
    // when the row never loads, so callers must check it.
    SettingsForm* openForm(int width = 1280, int height = 900) {
        container->invalidate(telnyxSettingsProvider);
        // Reading the provider starts the new load. Waiting it out before the page opens keeps the
        // form from starting with the row of an earlier case.
        waitFor([&] { return !container->read(telnyxSettingsProvider).isRefreshing() && !container->read(telnyxSettingsProvider).isLoading(); });
        auto* page = open<TelnyxSettingsScreen>(width, height);
        // The form exists once the row has loaded; the webhook addresses come from a separate
        // diagnostics request, so both are waited for.
        EXPECT_TRUE(waitFor([&] { return page->form() && page->form()->webhookUrls()->hasAddresses(); }));
        settle();
        return page->form();
    }
    // Gives an empty string both for a missing label and for a hidden one, so a test can compare
    // with "" when no notice is expected.
    QString noticeCommand(SettingsForm* form) const {
        auto* command = form->findChild<QLabel*>(QStringLiteral("noticeCommand"));
        return command && command->isVisibleTo(form) ? command->text() : QString();
    }
    // Gives the body of the last insert or, when there was none, of the last update, and null
    // before any write. Inserts are placed after updates whatever the order they were sent in.
    Json lastWrite() const {
        std::vector<supabase::HttpRequest> writes = sent(kRow, "PATCH");
        for (const auto& insert : sent(kRow, "POST")) {
            writes.push_back(insert);
        }
        return writes.empty() ? Json() : bodyOf(writes.back());
    }
};

TEST_F(TelnyxSettingsScreenTest, NoticesAndKeyFieldsFollowTheSecretFlags) {
    // The four combinations of the two flags. The command must name just the secrets that are
    // missing, and a null verb means that no notice is shown.
    const struct {
        bool api;
        bool webhook;
        const char* command;  // "" without a notice
        const char* verb;
        const char* apiValue;
        const char* webhookPill;
    } cases[] = {
        {false, false, "supabase secrets set TELNYX_API_KEY=... TELNYX_PUBLIC_KEY=...", "TELNYX_API_KEY and TELNYX_PUBLIC_KEY are set",
         "Not set", "MISSING"},
        {true, false, "supabase secrets set TELNYX_PUBLIC_KEY=...", "until TELNYX_PUBLIC_KEY is set", "••••••••••••abcd", "MISSING"},
        {false, true, "supabase secrets set TELNYX_API_KEY=...", "until TELNYX_API_KEY is set", "Not set", "SERVER SIDE"},
        {true, true, "", nullptr, "••••••••••••abcd", "SERVER SIDE"},
    };
    for (const auto& c : cases) {
        // Only the flags change: the row keeps its last four characters "abcd" even when the key
        // is reported as not set, and the field must then say "Not set" all the same.
        answer(kRow, settingsRow({{"api_key_set", c.api}, {"webhook_key_set", c.webhook}}));
        SettingsForm* form = openForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->hasSecretsNotice(), c.verb != nullptr);
        EXPECT_EQ(noticeCommand(form), QString::fromUtf8(c.command));
        if (c.verb) {
            // The labels are joined because the phrase is only part of a longer sentence in one of
            // them.
            EXPECT_TRUE(labelTexts(form).join(u'\n').contains(QString::fromUtf8(c.verb))) << c.verb;
        }
        EXPECT_EQ(form->apiKeyField()->value(), QString::fromUtf8(c.apiValue));
        EXPECT_EQ(form->apiKeyField()->pill(), c.api ? "SERVER SIDE" : "MISSING");
        EXPECT_EQ(form->apiKeyField()->note(),
                  c.api ? "Stored as a Supabase secret" : "supabase secrets set TELNYX_API_KEY=KEY...");
        EXPECT_EQ(form->webhookKeyField()->pill(), QString::fromUtf8(c.webhookPill));
        // The row has no last characters for the webhook key, so the field shows dots alone.
        EXPECT_EQ(form->webhookKeyField()->value(), c.webhook ? "••••••••••••" : "Not set");
        if (!c.api && !c.webhook) {
            test::saveUiShot(window.get(), kShots, QStringLiteral("settings_secrets_missing"));
        }
        if (c.api && c.webhook) {
            test::saveUiShot(form, kShots, QStringLiteral("settings_secrets_set"));
        }
    }
}

TEST_F(TelnyxSettingsScreenTest, ReadinessShowsWhatIsConfigured) {
    // Each readiness row is written as label, value and state, parted by bars. A connection id
    // made of spaces counts as missing, just like a null profile id.
    const struct {
        Json row;
        QStringList readiness;
        bool dlcNotice;
    } cases[] = {
        {settingsRow(),
         {"Telnyx API key|Set as a Supabase secret|ok", "Webhook signing key|Set as a Supabase secret|ok",
          "Credential connection|conn-1|ok", "Messaging profile|mp-1|ok", "10DLC registration|Approved|ok"},
         false},
        {settingsRow({{"connection_id", "   "}, {"messaging_profile_id", nullptr}, {"dlc_status", "pending"},
                      {"api_key_set", false}, {"webhook_key_set", false}}),
         {"Telnyx API key|Missing TELNYX_API_KEY|missing", "Webhook signing key|Missing TELNYX_PUBLIC_KEY|missing",
          "Credential connection|Not configured|missing", "Messaging profile|Not configured|missing",
          "10DLC registration|pending|missing"},
         true},
        {settingsRow({{"dlc_status", ""}}), {}, true},
    };
    for (const auto& c : cases) {
        answer(kRow, c.row);
        SettingsForm* form = openForm();
        ASSERT_NE(form, nullptr);
        // An empty list in the case means that only the last row, the 10DLC one, is of interest.
        if (!c.readiness.isEmpty()) {
            EXPECT_EQ(form->readiness()->rowTexts(), c.readiness);
        } else {
            // An empty status has its own wording, while another unapproved status such as
            // "pending" is shown as it is stored.
            EXPECT_EQ(form->readiness()->rowTexts().last(), "10DLC registration|Not registered|missing");
        }
        // The notice stands for anything but an approved registration, so both "pending" and an
        // empty status bring it up.
        EXPECT_EQ(form->hasDlcNotice(), c.dlcNotice);
    }
}

TEST_F(TelnyxSettingsScreenTest, SavingMapsTheFormAndKeepsWhatWasTyped) {
    const QString notAmount = QStringLiteral("Monthly spend limit must be an amount such as 500 or 500.50");
    // A limit that is not a valid amount is an error under its field; the stored 500 stays and the
    // rest of the form is saved.
    const struct {
        const char* retention;
        const char* limit;
        Json retentionSaved;
        Json limitSaved;
        std::optional<QString> limitError;
    } cases[] = {
        {"30", "500.5", 30, 500.5, std::nullopt},
        {"", "", 90, nullptr, std::nullopt},
        {"abc", "12abc", 90, 500, notAmount},
        {" 7 ", "nan", 7, 500, notAmount},
        {"30.5", "1e999", 90, 500, notAmount},
        {"365", "-5", 365, 500, QStringLiteral("Monthly spend limit cannot be negative")},
        {"365", "0", 365, 0, std::nullopt},
    };
    // One form serves all the cases, so each save and the reload after it must leave the form
    // usable for the next.
    SettingsForm* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->spendLimitField()->text(), "500");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        form->retentionField()->setText(QString::fromLatin1(c.retention));
        form->spendLimitField()->setText(QString::fromLatin1(c.limit));
        // Text fields are trimmed before they are saved: spaces alone become null, and " brand-9 "
        // becomes "brand-9".
        form->connectionField()->setText(QStringLiteral("  "));
        form->brandField()->setText(QStringLiteral(" brand-9 "));
        // The click flips the switch in each pass, so both positions get saved. The expected value
        // is read after the click.
        form->quietHoursSwitch()->click();
        const bool quiet = form->quietHoursSwitch()->isChecked();
        // Updates from earlier passes stay in the list, so a new one is recognised by the growing
        // count.
        const std::size_t before = sent(kRow, "PATCH").size();
        // toastText() reads the first toast, which would otherwise be the one left by the previous
        // pass.
        qDeleteAll(toasts());
        form->saveButton()->click();
        // The request is recorded when it is sent, before the save is over; the button stops being
        // busy once the answer has been dealt with.
        ASSERT_TRUE(waitFor([&] { return sent(kRow, "PATCH").size() > before && !form->saveButton()->isBusy(); }));
        const Json body = lastWrite();
        EXPECT_EQ(body["recording_retention_days"], c.retentionSaved) << c.retention;
        EXPECT_EQ(body["spend_limit"], c.limitSaved) << c.limit;
        EXPECT_EQ(body["connection_id"], nullptr);
        EXPECT_EQ(body["dlc_brand_id"], "brand-9");
        EXPECT_EQ(body["quiet_hours_enabled"], quiet);
        // The id that the fixture signs in with.
        EXPECT_EQ(body["updated_by"], "admin-1");
        // The form shows these values but must not write them, since the keys themselves are kept
        // as Supabase secrets and not in this form.
        EXPECT_FALSE(body.contains("api_key_set") || body.contains("webhook_key_set") || body.contains("api_key_last_four"));
        EXPECT_EQ(form->spendLimitField()->error(), c.limitError);
        const QString toast = c.limitError ? QStringLiteral("Settings saved, except the monthly spend limit.") : QStringLiteral("Settings saved.");
        ASSERT_TRUE(waitFor([&] { return toastText() == toast; })) << toastText().toStdString();
        settle();
        // The fields keep the typed text even where something else was saved: "30.5" stays in the
        // field although 90 went to the backend.
        EXPECT_EQ(form->retentionField()->text(), QString::fromLatin1(c.retention));
        EXPECT_EQ(form->spendLimitField()->text(), QString::fromLatin1(c.limit));
        if (c.limitError && QLatin1String(c.limit) == QLatin1String("-5")) {
            test::saveUiShot(form->spendLimitField()->parentWidget(), kShots, QStringLiteral("settings_negative_spend_limit"));
        }
    }
    // Reloads after the saves kept the form and asked for the webhook addresses only once.
    EXPECT_EQ(diagnostics("whoami"), 1);

    // 23514 is the PostgreSQL code for a violated check constraint. The user must see a plain
    // sentence and not the database's message.
    answer(kRow, Json{{"code", "23514"}, {"message", "new row violates check constraint"}}, 400);
    form->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String("One of the values entered is not allowed."); }));
    // After a refusal the user can correct the values and try again.
    EXPECT_TRUE(form->saveButton()->isEnabled());
}

// The page goes while the save is in flight: the row is read again all the same, and a refusal is told
// by the window.
TEST_F(TelnyxSettingsScreenTest, ASaveOutlivesThePage) {
    const struct {
        const char* name;
        bool refused;
    } cases[] = {{"saved", false}, {"refused", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(kRow, settingsRow());
        SettingsForm* form = openForm();
        ASSERT_NE(form, nullptr);
        if (c.refused) {
            // Set after the form has opened, because the same path also answers the read that
            // fills it.
            answer(kRow, Json{{"code", "23514"}, {"message", "new row violates check constraint"}}, 400);
        }
        // Keeps the save unanswered, so that the page can be closed in the middle of it.
        holdRequests();
        form->saveButton()->click();
        ASSERT_TRUE(waitFor([&] { return !sent(kRow, "PATCH").empty(); }));

        // The page takes the form with it, so form must not be used from here on.
        closeScreen();
        // Counted while the save is still held; a later read can then be told apart from the one
        // that filled the form.
        const std::size_t reads = sent(kRow, "GET").size();
        releaseRequests();
        if (c.refused) {
            EXPECT_TRUE(waitFor([&] { return toastText() == QLatin1String("One of the values entered is not allowed."); }))
                << toastText().toStdString();
        } else {
            // With the page gone nothing else asks for the row, so this read is what lets the
            // reload happen. A new request shows that the save had marked the loaded row as out of
            // date.
            container->read(telnyxSettingsProvider);  // as the page opened next does
            EXPECT_TRUE(waitFor([&] { return sent(kRow, "GET").size() > reads; })) << "the row was not read again";
        }
        qDeleteAll(toasts());
        // The next case waits for any update to appear, and one left over from this case would end
        // that wait too early.
        transport->requests.clear();
    }
}

TEST_F(TelnyxSettingsScreenTest, ARowChangedElsewhereUnderEditsKeepsThemAndSaysSo) {
    SettingsForm* form = openForm();
    ASSERT_NE(form, nullptr);
    // Stands for a change made elsewhere: the backend has a new row and the provider loads it
    // while the form stays open.
    const auto reloadWith = [&](Json row) {
        answer(kRow, std::move(row));
        container->invalidate(telnyxSettingsProvider);
        settle();
    };
    form->connectionField()->setText(QStringLiteral("conn-typed"));
    // The row is the same as before, so the reload alone must not raise the message, even with an
    // unsaved edit in the form.
    reloadWith(settingsRow());
    EXPECT_FALSE(form->saysStoredChanged()) << "nothing changed under the edit";

    reloadWith(settingsRow({{"messaging_profile_id", "mp-2"}}));
    ASSERT_TRUE(waitFor([&] { return form->saysStoredChanged(); }));
    EXPECT_EQ(form->connectionField()->text(), QStringLiteral("conn-typed"));
    // The untouched field keeps its old value as well: with edits pending, the form takes over
    // nothing from the new row, not even mp-2.
    EXPECT_EQ(form->messagingProfileField()->text(), QStringLiteral("mp-1"));
}

TEST_F(TelnyxSettingsScreenTest, AnEmptyTableSavesByInsertingTheDefaults) {
    // No row at all is a normal state, not a failure: the form opens with the defaults.
    answer(kRow, Json::array());
    SettingsForm* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->retentionField()->text(), "90");
    EXPECT_TRUE(form->announcementSwitch()->isChecked() && form->quietHoursSwitch()->isChecked());
    EXPECT_FALSE(form->recordingSwitch()->isChecked());
    form->saveButton()->click();
    // There is no row to update, so the save has to be an insert.
    ASSERT_TRUE(waitFor([&] { return !sent(kRow, "POST").empty(); }));
    // The whole body is compared, so a key that is missing or one too many fails the test. Taking
    // the defaults from the type itself keeps this in step when they change.
    Json expected = TelnyxSettings{}.toMap();
    expected["updated_by"] = "admin-1";
    EXPECT_EQ(bodyOf(sent(kRow, "POST").back()), expected);
}

TEST_F(TelnyxSettingsScreenTest, SyncAndDiagnosticsReportTheirResults) {
    SettingsForm* form = openForm();
    ASSERT_NE(form, nullptr);
    // A message from the backend is shown as it is, even when a total comes with it. Without one
    // the text is built from the total, and a null reply counts as 0.
    const struct {
        Json reply;
        const char* toast;
    } syncs[] = {
        {Json{{"telnyx_total", 4}}, "Synced 4 number(s)."},
        {nullptr, "Synced 0 number(s)."},
        {Json{{"message", "Synced 5 numbers: 1 added, 4 updated, 0 released."}, {"telnyx_total", 5}},
         "Synced 5 numbers: 1 added, 4 updated, 0 released."},
    };
    for (const auto& c : syncs) {
        answer(QStringLiteral("/sync-numbers"), c.reply);
        form->syncButton()->click();
        ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String(c.toast); })) << toastText().toStdString();
        // The sync button is disabled while an action runs, so a press made too early would be
        // lost.
        ASSERT_TRUE(waitFor([&] { return !form->isRunning(); }));
    }

    // Holds the next reply for a second of the test's own clock, which leaves time to look at the
    // form while the check is running.
    transport->clock = &clock;
    transport->latency = std::chrono::seconds(1);
    answer(QStringLiteral("/telnyx-diagnostics"), Json{{"results", Json::array()}});
    form->testButton()->click();
    settle();
    EXPECT_TRUE(form->isRunning());
    // One action runs at a time, so the others are blocked, the balance button included; saving is
    // independent and stays possible.
    EXPECT_FALSE(form->verifyButton()->isEnabled() || form->syncButton()->isEnabled() || form->balanceButton()->isEnabled());
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_EQ(form->diagnosticsTitle(), std::nullopt);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitFor([&] { return !form->isRunning(); }));
    // An empty list of results is still a result, so the panel appears with its title.
    EXPECT_EQ(form->diagnosticsTitle(), QStringLiteral("Connection test"));
    // Without this the webhook check below would never be answered, as the clock is not moved
    // again.
    transport->latency = {};

    answer(QStringLiteral("/telnyx-diagnostics"),
           Json::parse(R"({"checks": [{"name": "Signing key", "ok": true, "detail": "Set"},
                                      {"name": "Voice webhook", "ok": false, "detail": "The connection points at https://old.example/voice"}]})"));
    // This check answers with "checks" where the connection test had "results", and both end up in
    // the same panel under different titles.
    form->verifyButton()->click();
    ASSERT_TRUE(waitFor([&] { return form->diagnosticsTitle() == QStringLiteral("Webhook check"); }));
    settle();
    EXPECT_TRUE(labelTexts(form).contains(QStringLiteral("The connection points at https://old.example/voice")));
    test::saveUiShot(form, kShots, QStringLiteral("settings_diagnostics"));

    unreachable = {QStringLiteral("/telnyx-diagnostics")};
    form->testButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText().startsWith(QLatin1String("Cannot reach the server")); }));
    // A failed run also takes away the result of the run before it, so the old "Webhook check"
    // cannot pass for the new outcome.
    EXPECT_EQ(form->diagnosticsTitle(), std::nullopt);
}

TEST_F(TelnyxSettingsScreenTest, LoadingFailureAndTheBalanceButton) {
    unreachable = {kRow};
    // Opened directly, because openForm() expects a form and here the row cannot be loaded.
    auto* page = open<TelnyxSettingsScreen>(1280, 800);
    ASSERT_TRUE(waitFor([&] { return !page->findChildren<EmptyState*>().isEmpty(); }));
    EXPECT_EQ(page->form(), nullptr);
    // The path has to answer again before the button is pressed, or the retry would fail in the
    // same way.
    unreachable.clear();
    for (QPushButton* retry : page->findChildren<QPushButton*>()) {
        if (retry->text() == QLatin1String("Try again")) {
            retry->click();
        }
    }
    ASSERT_TRUE(waitFor([&] { return page->form() != nullptr; }));

    // Replaces the webhook addresses, which the form no longer needs at this point, with a balance
    // for the dialog.
    answer(QStringLiteral("/telnyx-diagnostics"), Json::parse(R"({"balance": "125.40", "credit_limit": "0", "currency": "USD"})"));
    page->form()->balanceButton()->click();
    ASSERT_TRUE(waitFor([&] { return openDialog<BalanceDialog>() != nullptr; }));
    // Once the dialog is open the action counts as finished, so the form's other buttons are not
    // held up while it stays on screen.
    EXPECT_FALSE(page->form()->isRunning());
}

TEST_F(TelnyxSettingsScreenTest, PageShots) {
    // A pending registration brings the 10DLC notice into the pictures.
    answer(kRow, settingsRow({{"dlc_status", "pending"}}));
    openForm(1280);
    test::saveUiShot(window.get(), kShots, QStringLiteral("settings_1280"));
    openForm(599);
    test::saveUiShot(window.get(), kShots, QStringLiteral("settings_599"));
    // Applied before the page is opened, so its widgets are built under the dark theme.
    AppTheme::dark().applyTo(*qApp);
    openForm(1280);
    test::saveUiShot(window.get(), kShots, QStringLiteral("settings_dark"));
}

}  // namespace
}  // namespace zelmo
