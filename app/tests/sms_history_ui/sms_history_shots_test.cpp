/*
 * Saves pictures of the SMS history page for an admin and an agent, wide and narrow, with two
 * message details and the loading, error and empty states. The constructor fills the backend's
 * rows before a page opens; each test then brings the page into a state, asserts that it is really
 * there, and saves the window or dialog. The assertions guard the state and not the look, so a
 * changed layout does not fail here.
 */
#include "../widgets/ui_shot.h"
#include "sms_history_fixture.h"

#include "core/theme/app_theme.h"
#include "features/sms/presentation/sms_history_detail_dialog.h"
#include "features/sms/presentation/sms_history_providers.h"
#include "features/sms/presentation/sms_history_screen.h"
#include "features/sms/presentation/sms_history_table.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"

#include <QFontInfo>
#include <QPushButton>

using namespace zelmo;
using test::SmsRow;

namespace {

// Renders the SMS history for people to look at. The checks only make sure there was something
// real to draw.
class SmsHistoryShotsTest : public test::SmsHistoryFixture {
protected:
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. Without a font the pictures would have no readable text.
    SmsHistoryShotsTest() {
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        // The rows differ in what changes the drawing: seven statuses, both directions, a missing
        // agent or cost, a two-segment text, an emoji and a body that looks like markup.
        const SmsRow list[] = {
            SmsRow{.id = "m1", .direction = "inbound", .status = "delivered", .body = "Yes that works, see you then! 👍",
                   .from = "+12125550142", .to = "+12125550100", .cost = std::nullopt, .agent = std::nullopt},
            SmsRow{.id = "m2", .status = "delivered",
                   .body = "Hi Maria, this is Dana from Zelmo Travel confirming your ALOHA appointment on March 12 at "
                           "2:30 PM EST. Reply YES to confirm or call us back at (212) 555-0100 to reschedule. Reply STOP "
                           "to opt out.",
                   .segments = 2, .cost = 0.0158},
            SmsRow{.id = "m3", .status = "sent", .body = "Running about 10 minutes late, sorry!", .to = "+13105550177",
                   .agent = QStringLiteral("Ben Agent")},
            SmsRow{.id = "m4", .status = "sending", .body = "Salamat po! Tatawag ulit ako bukas.", .to = "+639171234567"},
            SmsRow{.id = "m5", .status = "delivery_failed", .body = "Your booking reference is BK-2026-00184.",
                   .to = "+14155550123", .error = QStringLiteral("Carrier rejected the message (30007: filtered)")},
            SmsRow{.id = "m6", .status = "rejected", .body = "50% off resorts this weekend only!", .to = "+15555550100",
                   .error = QStringLiteral("Invalid destination number")},
            SmsRow{.id = "m7", .status = "scheduled", .body = "Reminder: your appointment is tomorrow at 2:30 PM.",
                   .cost = std::nullopt, .scheduledFor = QStringLiteral("2026-03-11T14:30:00Z")},
            SmsRow{.id = "m8", .status = "queued", .body = "<b>x</b><img src=x>", .to = "+12025550111"},
        };
        for (const SmsRow& row : list) {
            rows.push_back(row.toJson());
        }
    }
    // The theme is set on the application object, which all tests in the process share, so it is
    // put back to light for the next one.
    ~SmsHistoryShotsTest() override { AppTheme::light().applyTo(*qApp); }

    static QString folder() { return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/messaging"); }

    // Settles first, so that pending layout and repaints are done before the picture is taken.
    void save(QWidget* widget, const QString& name) {
        settle();
        test::saveUiShot(widget, folder(), name);
    }
};

TEST_F(SmsHistoryShotsTest, AdminWithTwoDetailsAndNarrow) {
    signIn(AppRole::admin);
    openPage(1280, 800);
    ASSERT_EQ(page->table()->table()->page(), DataTable::Page::rows);
    save(window.get(), QStringLiteral("sms_history_admin"));
    // One failed and one scheduled message, because their details offer different actions and the
    // failed one also has an error text.
    for (const QString& id : {QStringLiteral("m5"), QStringLiteral("m7")}) {
        clickRow(id);
        ASSERT_NE(detail(), nullptr);
        save(detail(), QStringLiteral("sms_history_detail_") + id);
        // Closed before the next row is clicked, so that detail() returns the new dialog.
        detail()->button(QStringLiteral("Close"))->click();
        settle();
    }
    // Resizes the open window instead of opening a narrow one, so the picture shows the layout
    // after adapting.
    resizeWindow(500, 900);
    save(window.get(), QStringLiteral("sms_history_admin_500"));
}

TEST_F(SmsHistoryShotsTest, AgentWideAndNarrow) {
    signIn(AppRole::agent);
    openPage(1280, 800);
    ASSERT_EQ(page->table()->table()->page(), DataTable::Page::rows);
    save(window.get(), QStringLiteral("sms_history_agent"));
    resizeWindow(500, 900);
    save(window.get(), QStringLiteral("sms_history_agent_500"));
}

TEST_F(SmsHistoryShotsTest, LoadingFailedAndEmpty) {
    // Replies are timed by the test's own clock, so the list stays unanswered until the clock is
    // advanced, however long drawing takes.
    transport->clock = &clock;
    transport->latency = std::chrono::seconds(1);
    // Opens the page through the base fixture, because the tests above find the rows in place as
    // soon as openPage returns, and here the loading state is wanted.
    page = ScreenFixture::open<SmsHistoryScreen>(1280, 800);
    settle();
    ASSERT_EQ(page->table()->table()->page(), DataTable::Page::loading);
    save(window.get(), QStringLiteral("sms_history_loading"));
    // Two seconds pass the latency of one, so the held reply is delivered.
    clock.advance(std::chrono::seconds(2));
    settle();
    // Without this the requests below would wait for a clock that nobody advances again.
    transport->latency = std::chrono::milliseconds(0);
    // Only a list that never loaded shows its failure: another user signs in.
    listFails = true;
    signIn(AppRole::agent, QStringLiteral("u-other"));
    ASSERT_TRUE(waitFor([this] { return page->table()->table()->page() == DataTable::Page::error; }));
    save(window.get(), QStringLiteral("sms_history_error"));
    listFails = false;
    // Emptied before the retry, so that one press leads from the error straight to the empty
    // state.
    rows = Json::array();
    press(page->table(), QStringLiteral("Try again"));
    ASSERT_TRUE(waitFor([this] { return page->table()->table()->page() == DataTable::Page::empty; }));
    save(window.get(), QStringLiteral("sms_history_empty"));
}

}  // namespace
