/*
 * Opens the templates page and its dialog in chosen states and saves a picture of each through
 * saveUiShot. The constructor supplies six rows that between them show the main looks of a tile,
 * and each test then brings the page to a state, settles and saves. The theme is set on the
 * application object that the tests share, so a test that changes it has to put it back.
 */
#include "../widgets/ui_shot.h"
#include "sms_templates_fixture.h"

#include "core/theme/app_theme.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/presentation/sms_templates_dialog.h"
#include "features/sms/presentation/sms_templates_screen.h"
#include "features/sms/presentation/sms_templates_tile.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/text_field.h"

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace zelmo;
using test::templateRow;

namespace {

// Renders the templates page and its dialog for people to look at. The checks only make sure
// there was something real to draw.
class SmsTemplatesShotsTest : public test::SmsTemplatesFixture {
protected:
    SmsTemplatesShotsTest() {
        // Without a font the pictures would hold no readable text.
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        // The rows mix linked and unlinked templates, an inactive one with an emoji, and a
        // promotional one without opt-out words.
        templateRows = Json::array({
            templateRow("t1", "Running late", "custom", "Hi {{first_name}}, I'm running about 10 minutes late. Sorry!"),
            templateRow("t2", "Hawaii confirmed", "booking_confirmation",
                        "Aloha {{first_name}}! Your {{booking_category}} appointment is set for {{appointment_date}} at "
                        "{{appointment_time}}. Ref {{booking_reference}}. Reply STOP to opt out.",
                        true, QStringLiteral("c2"), QStringLiteral("HAWAII")),
            templateRow("t3", "Flash sale", "promotional", "This weekend only: 30% off every resort package. Book now!"),
            templateRow("t4", "Follow-up (old)", "follow_up", "Kumusta {{first_name}}? Salamat sa oras mo kanina 🙏", false),
            templateRow("t5", "Callback", "callback_reminder", "We will call you back at {{appointment_time}}."),
            templateRow("t6", "Aloha confirmed", "booking_confirmation",
                        "Hi {{customer_name}}, you're confirmed for {{appointment_date}}. Questions? Call {{phone_number}}.",
                        true, QStringLiteral("c1"), QStringLiteral("ALOHA")),
        });
    }
    // Runs before the base class closes the screen, and leaves the light theme for whichever test
    // comes next.
    ~SmsTemplatesShotsTest() override { AppTheme::light().applyTo(*qApp); }

    static QString folder() { return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/messaging"); }

    void save(QWidget* widget, const QString& name) {
        // Lets pending updates finish first, so the picture shows the final state.
        settle();
        test::saveUiShot(widget, folder(), name);
    }
};

TEST_F(SmsTemplatesShotsTest, PageWideAndNarrow) {
    openPage(1280, 800);
    // One tile for each row set in the constructor.
    ASSERT_EQ(page->tiles().size(), 6u);
    save(window.get(), QStringLiteral("sms_templates"));
    resizeWindow(500, 900);
    save(window.get(), QStringLiteral("sms_templates_500"));
}

TEST_F(SmsTemplatesShotsTest, DialogWithWarningsLightAndDark) {
    openPage(1280, 900);
    tile(QStringLiteral("t3"))->editButton()->click();
    settle();
    SmsTemplatesDialog* form = dialog();
    ASSERT_NE(form, nullptr);
    // Brings up all three notes at once: t3 is promotional and the text has no STOP, {{leads}} is
    // an unknown key, and 90 + 420 = 510 characters pass the 459 that fit in three segments.
    form->bodyEdit()->setPlainText(
        QStringLiteral("Hi {{first_name}}! This weekend only: 30% off every resort package for {{leads}} members. ") +
        QString(420, u'.'));
    save(form, QStringLiteral("sms_template_dialog"));
    // Applied while the dialog is open, so the open widgets have to take on the new colours.
    AppTheme::dark().applyTo(*qApp);
    save(form, QStringLiteral("sms_template_dialog_dark"));
    AppTheme::light().applyTo(*qApp);
    // Closed first, because dialog() returns the first visible dialog it finds.
    form->cancelButton()->click();
    settle();
    // t2 is linked to HAWAII, which is inactive, so this shot shows the marked entry.
    tile(QStringLiteral("t2"))->editButton()->click();
    settle();
    ASSERT_NE(dialog(), nullptr);
    save(dialog(), QStringLiteral("sms_template_dialog_linked"));
}

TEST_F(SmsTemplatesShotsTest, LoadingFailedAndEmpty) {
    holdAnswers(std::chrono::seconds(1));
    // Returns once the request is out; its answer is held, so the page is still loading.
    openPage(1280, 800);
    save(window.get(), QStringLiteral("sms_templates_loading"));
    // Two seconds are past the one second of latency, so the held answers arrive.
    clock.advance(std::chrono::seconds(2));
    settle();
    // Later requests are answered without advancing the clock.
    holdAnswers(std::chrono::milliseconds(0));
    listFails = true;
    container->invalidate(smsTemplatesProvider);
    settle();
    EXPECT_FALSE(page->tiles().empty()) << "a failed reload keeps the templates shown";
    openPage(1280, 800);  // a page that never showed templates shows the failure
    ASSERT_TRUE(waitFor([this] { return labelTexts(page->content()).contains(QStringLiteral("Something went wrong")); }));
    save(window.get(), QStringLiteral("sms_templates_error"));
    listFails = false;
    templateRows = Json::array();
    press(page->content(), QStringLiteral("Try again"));
    ASSERT_TRUE(waitFor([this] { return labelTexts(page->content()).contains(QStringLiteral("No templates yet")); }));
    save(window.get(), QStringLiteral("sms_templates_empty"));
}

}  // namespace
