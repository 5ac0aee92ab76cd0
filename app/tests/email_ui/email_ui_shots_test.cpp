/*
 * Draws the e-mail pages in their main states and sizes and saves each as a picture. The
 * constructor prepares rows with long names, unknown placeholders and mixed log results, so that
 * the layouts are put under some strain. Each test then changes rows, failures or latency, opens a
 * page and calls save(), which settles the page and writes the file. A provider that already holds
 * a value has to be invalidated before the next picture, or the page would draw the old rows.
 */
#include "../widgets/ui_shot.h"
#include "email_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/booking/application/booking_providers.h"
#include "features/email/application/email_providers.h"
#include "features/email/presentation/email_template_editor.h"
#include "features/email/presentation/smtp_settings_form.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>

using namespace zelmo;

namespace {

// Renders the e-mail pages for people to look at. The checks only make sure there was something
// real to draw.
class EmailShotsTest : public test::EmailUiFixture {
protected:
    // EXPECT is used because a GoogleTest ASSERT cannot be used in a constructor. Without a font
    // the text in the pictures would be unreadable.
    EmailShotsTest() {
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        // The long third name is there to show how a tile copes with text that may not fit.
        categoryRows = Json::array({category("c1", "ALOHA"), category("c2", "HAWAII", "#DB2777"),
                                    category("c3", "CARIBBEAN CRUISES AND ISLAND HOPPING", "#15803D"),
                                    category("c4", "Resorts", "#0F766E")});
        // The first body mixes known placeholders with {{ customer_name }}, which never fills, so
        // the picture includes the warning. The two attachments are 240 KiB and 3.25 MiB, which
        // brings out two size units.
        templateRows = Json::array({
            emailTemplate("t1", "c1", "Your {{category}} booking {{booking_reference}} is confirmed",
                          "<p>Hi {{first_name}},</p>\n<p>Thank you for booking with {{company_name}}. We look forward to "
                          "speaking with you on <b>{{schedule_date}}</b> at {{schedule_time}} ({{timezone}}).</p>\n"
                          "<p>Your agent {{agent}} will call {{number}}.<br>Reply to this email with any questions "
                          "about {{ customer_name }}.</p>\n<p>&amp;lt;3 The {{company_name}} team</p>",
                          true,
                          Json::array({{{"id", "a1"}, {"template_id", "t1"}, {"file_name", "Terms and conditions 2026.pdf"},
                                        {"file_path", "t1/1_x.pdf"}, {"file_size", 245760}, {"mime_type", nullptr}},
                                       {{"id", "a2"}, {"template_id", "t1"}, {"file_name", "Resort map.png"},
                                        {"file_path", "t1/2_y.png"}, {"file_size", 3407872}, {"mime_type", nullptr}}})),
            emailTemplate("t2", "c2", "Aloha", "", true),
            emailTemplate("t3", "c3", "Cruise", "<p>Ahoy</p>", false),
        });
        // Five minutes before the test clock's time. Taking times from that clock keeps their
        // distance to "now" the same in each run.
        Json row = settings();
        row["updated_at"] = clock.now().addSecs(-300).toString(Qt::ISODate).toStdString();
        row["updated_by"] = {{"full_name", "Sam Super"}};
        settingsRows = Json::array({row});
        const char* statuses[] = {"sent", "failed", "sending", "not_sent", "sent"};
        for (int n = 0; n < 5; ++n) {
            // Row 1 is the failure, with an error text and a second attempt. Row 3 was not sent
            // and has neither subject nor booking, which shows how the list fills those gaps. Rows
            // 0 and 4 are the sent ones and so the two with a sent_at. The rows are created an
            // hour apart, newest first.
            logRows.push_back({{"id", "l" + std::to_string(n)},
                               {"recipient", n == 1 ? "maria.santos@example.com" : "client" + std::to_string(n) + "@example.com"},
                               {"subject", n == 3 ? Json(nullptr) : Json("Your ALOHA booking BK-2026-0018" + std::to_string(n))},
                               {"status", statuses[n]},
                               {"error_message", n == 1 ? Json("550 5.1.1 mailbox unavailable") : Json(nullptr)},
                               {"attempt", n == 1 ? 2 : 1},
                               {"sent_at", n == 0 || n == 4 ? Json(clock.now().addSecs(-600 * (n + 1)).toString(Qt::ISODate).toStdString())
                                                            : Json(nullptr)},
                               {"created_at", clock.now().addSecs(-3600 * n).toString(Qt::ISODate).toStdString()},
                               {"bookings", n == 3 ? Json(nullptr) : Json{{"reference", "BK-2026-0018" + std::to_string(n)}}}});
        }
    }
    // A theme applies to the whole application, so it is put back here; otherwise the dark picture
    // would colour the tests that follow.
    ~EmailShotsTest() override { AppTheme::light().applyTo(*qApp); }

    // Settles first so that pending layout and answers are in the picture. It draws the current
    // window, so a page has to be open.
    void save(const QString& name) {
        settle();
        test::saveUiShot(window.get(), QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/messaging"), name);
    }
};

TEST_F(EmailShotsTest, TemplatesWideMiddleAndNarrow) {
    // A missing sender address makes the page show its sending note, so the note is seen at each
    // of the three widths.
    Json incomplete = settings();
    incomplete["from_email"] = "";
    settingsRows = Json::array({incomplete});
    for (const int width : {1500, 1200, 500}) {
        openTemplates(width, 1000);
        ASSERT_NE(editor(), nullptr);
        save(QStringLiteral("email_templates_%1").arg(width));
    }
}

TEST_F(EmailShotsTest, TemplatesLoadingEmptyAndFailed) {
    // Set before the page opens, so the first picture catches it while its answers are still held
    // back.
    holdAnswers();
    openTemplates(1200, 800);
    save(QStringLiteral("email_templates_loading"));
    clock.advance(std::chrono::seconds(2));
    settle();
    // From here on answers come without a step of the clock, which the wait below depends on.
    transport->latency = std::chrono::milliseconds(0);
    categoryRows = Json::array();
    container->invalidate(bookingCategoriesProvider);
    // Waits for the editor to go before drawing, as the old page stays visible until the empty
    // list arrives.
    ASSERT_TRUE(waitFor([this] { return editor() == nullptr; }));
    save(QStringLiteral("email_templates_empty"));
    failing = {QStringLiteral("/booking_categories")};
    container->invalidate(bookingCategoriesProvider);
    settle();
    save(QStringLiteral("email_templates_error"));
}

TEST_F(EmailShotsTest, SmtpPerBannerStateNarrowAndDark) {
    const struct {
        const char* name;
        const char* key;
        Json value;
    } states[] = {
        {"ready", "is_active", true},
        {"disabled", "is_active", false},
        {"incomplete", "host", ""},
        {"no_password", "password_set", false},
    };
    for (const auto& s : states) {
        // Starts from the stored row and not from settings(), so the "updated by" details stay in
        // the picture.
        Json row = settingsRows[0];
        row[s.key] = s.value;
        settingsRows = Json::array({row});
        container->invalidate(smtpSettingsProvider);
        openSmtp(1280, 1500);
        ASSERT_NE(form(), nullptr);
        save(QStringLiteral("smtp_settings_%1").arg(QString::fromLatin1(s.name)));
        // Puts the one changed field back, so each state differs from a usable row in a single
        // value. After "incomplete", for example, host returns to smtp.example.com before
        // password_set is turned off.
        row[s.key] = settings()[s.key];
        settingsRows = Json::array({row});
    }
    container->invalidate(smtpSettingsProvider);
    openSmtp(500, 1900);
    // Saving with port 0 before the narrow picture is taken lets it show how the form responds to
    // that value.
    form()->portField()->setText(QStringLiteral("0"));
    form()->saveButton()->click();
    save(QStringLiteral("smtp_settings_500"));
    // Applied before the page is opened, so its widgets are built under the dark theme. The
    // destructor switches back.
    AppTheme::dark().applyTo(*qApp);
    openSmtp(1280, 1500);
    save(QStringLiteral("smtp_settings_dark"));
}

TEST_F(EmailShotsTest, SmtpLoadingMissingAndFailed) {
    holdAnswers();
    openSmtp(1280, 900);
    save(QStringLiteral("smtp_settings_loading"));
    // Well past the one second that a held answer takes, so the page can finish loading before the
    // rows are emptied.
    clock.advance(std::chrono::seconds(4));
    settle();
    transport->latency = std::chrono::milliseconds(0);
    settingsRows = Json::array();
    logRows = Json::array();
    container->invalidate(smtpSettingsProvider);
    openSmtp(1280, 900);
    // With no settings row there is no form, so a null form() is the sign that the empty answer
    // has been drawn.
    ASSERT_TRUE(waitFor([this] { return form() == nullptr; }));
    save(QStringLiteral("smtp_settings_no_row"));
    failing = {QStringLiteral("/smtp_settings"), QStringLiteral("/email_logs")};
    container->invalidate(smtpSettingsProvider);
    openSmtp(1280, 900);
    save(QStringLiteral("smtp_settings_error"));
}

}  // namespace
