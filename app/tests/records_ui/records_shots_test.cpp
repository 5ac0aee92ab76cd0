/*
 * Drives the recordings page, its player dialog and the voicemail page through their visible
 * states and saves a picture of each one. Every test sets its replies first, opens the page, then
 * moves the fakes one step at a time and waits for the page to follow before the next picture. The
 * order matters, since each picture shows the state left by the steps before it. The assertions
 * only guard that the wanted state was reached; the look of the pictures is not compared here.
 */
#include "records_fixture.h"

#include "../widgets/ui_shot.h"
#include "core/theme/app_theme.h"
#include "features/calls/presentation/recording_player_dialog.h"
#include "features/calls/presentation/recordings_screen.h"
#include "features/voicemail/presentation/voicemail_detail.h"
#include "features/voicemail/presentation/voicemail_player.h"
#include "features/voicemail/presentation/voicemail_screen.h"
#include "shared/widgets/empty_state.h"

#include <QApplication>
#include <QFontInfo>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>

namespace zelmo::test {
namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC);
const QString kCalls = QStringLiteral(ZELMO_UI_SHOTS_DIR "/calls");
const QString kVoicemail = QStringLiteral(ZELMO_UI_SHOTS_DIR "/voicemail");

// A null contact becomes a JSON null in place of the contact object. The agent must not be null,
// because it is also joined to a std::string to form the id, as in "c-outboundSam Support".
Json call(const char* direction, const char* contact, const char* agent) {
    return {{"id", std::string("c-") + direction + agent},
            {"direction", direction},
            {"from_number", "+12125550101"},
            {"to_number", "+13105550188"},
            {"status", "completed"},
            {"started_at", "2026-03-05T14:00:00Z"},
            {"contact", contact ? Json{{"full_name", contact}} : Json(nullptr)},
            {"agent", {{"full_name", agent}}},
            {"bookings", nullptr}};
}

class RecordsShotsTest : public RecordsFixture {
protected:
    // The theme is set on the application, which outlives the fixture. Resetting it here also
    // covers a test that stops at a failed ASSERT while the dark theme is on.
    void TearDown() override { AppTheme::light().applyTo(*qApp); }
};

TEST_F(RecordsShotsTest, RecordingsAndPlayer) {
    ASSERT_FALSE(QFontInfo(QApplication::font()).family().isEmpty());
    // Set before the page opens, so that its first request finds these rows and not the default
    // null. They vary what may be absent: r1 is complete, r2 has no file, size, expiry or contact,
    // r3 expires before kNow, and r4 has no call log. A file_size of 1572864 bytes is 1.5 MiB.
    replyJson(QStringLiteral("/rest/v1/recordings"), 200,
              Json::array({
                  {{"id", "r1"}, {"storage_path", "calls/r1.mp3"}, {"file_size", 1572864}, {"duration_seconds", 214},
                   {"expires_at", "2026-06-01T00:00:00Z"}, {"created_at", "2026-03-05T14:55:00Z"},
                   {"call_logs", call("inbound", "Ada Lovelace", "Alex Agent")}},
                  {{"id", "r2"}, {"storage_path", nullptr}, {"file_size", nullptr}, {"duration_seconds", 48},
                   {"expires_at", nullptr}, {"created_at", "2026-03-05T12:00:00Z"},
                   {"call_logs", call("outbound", nullptr, "Sam Support")}},
                  {{"id", "r3"}, {"storage_path", "calls/r3.mp3"}, {"file_size", 524288}, {"duration_seconds", 95},
                   {"expires_at", "2026-03-04T00:00:00Z"}, {"created_at", "2025-12-01T09:00:00Z"},
                   {"call_logs", call("inbound", "Grace Hopper", "Alex Agent")}},
                  {{"id", "r4"}, {"storage_path", "calls/r4.mp3"}, {"file_size", 90000}, {"duration_seconds", 12},
                   {"expires_at", nullptr}, {"created_at", "2026-03-02T09:00:00Z"}, {"call_logs", nullptr}},
              }));
    start();
    RecordingsScreen* screen = open<RecordingsScreen>(1200, 640);
    ASSERT_TRUE(waitFor([&] { return screen->pages()->currentWidget() == screen->list(); }));
    saveUiShot(window.get(), kCalls, QStringLiteral("recordings"));

    replyJson(QStringLiteral("/functions/v1/get-recording-url"), 200, {{"url", "https://files.test/r1.mp3"}});
    // Has to be set before the dialog opens: the load then stays unanswered until finishLoad(),
    // which leaves time for the loading picture.
    player.holdLoads = true;
    RecordingPlayerDialog::show(window.get(), *container, QStringLiteral("r1"), QStringLiteral("Ada Lovelace"));
    auto* dialog = window->findChild<RecordingPlayerDialog*>();
    ASSERT_TRUE(waitFor([&] { return player.trail(player.lastPlayer()).join(',').contains(QStringLiteral("load")); }));
    saveUiShot(dialog, kCalls, QStringLiteral("player_loading"));
    // The length is set before the load is answered. It matches the 214 seconds of r1, so the
    // position sent below, 62000 ms, is 1:02 of 3:34.
    player.durationMs = 214000;
    player.finishLoad();
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
    player.position(player.lastPlayer(), 62000);
    settle();
    saveUiShot(dialog, kCalls, QStringLiteral("player_ready"));
    player.error(player.lastPlayer(), QStringLiteral("The playback link has expired. Close the player and open it again."));
    settle();
    saveUiShot(dialog, kCalls, QStringLiteral("player_error"));
    dialog->reject();
    settle();
}

TEST_F(RecordsShotsTest, Voicemail) {
    // The link is built when the request arrives, and every message gets the same audio file.
    replyTo(QStringLiteral("/functions/v1/get-voicemail-audio"), [this](const supabase::HttpRequest&) {
        return supabase::test::jsonReply(200, {{"url", audio.url(QStringLiteral("/a.wav?token=t")).toString().toStdString()}});
    });
    std::vector<Voicemail> mailbox{
        voicemail(QStringLiteral("v1"), kNow.addSecs(-5 * 60), [](Voicemail& v) {
            v.isRead = false;
            v.contactName = QStringLiteral("Ada Lovelace");
            v.aiSummary = QStringLiteral("Wants to move Thursday's appointment to next week and asks for a call back.");
            v.transcriptionText = QStringLiteral("Hi, this is Ada. I need to move my Thursday appointment to next week...");
            // Below 0.65, the lowest confidence that voicemail_screen_test.cpp expects to show
            // without a warning.
            v.transcriptionConfidence = 0.58;
            v.aiPriority = QStringLiteral("high");
            v.aiCategory = QStringLiteral("Scheduling");
            v.sentiment = QStringLiteral("neutral");
            v.callbackRequired = true;
            v.aiActionItems = Json::array({{{"description", "Call Ada back before 5pm"}}, "Offer Monday or Tuesday"});
        }),
        voicemail(QStringLiteral("v2"), kNow.addSecs(-3 * 3600), [](Voicemail& v) {
            v.fromNumber = QStringLiteral("+13105550111");
            v.aiSummary = QStringLiteral("Refund requested for a cancelled visit.");
        }),
        voicemail(QStringLiteral("v3"), kNow.addSecs(-2 * 86400), [](Voicemail& v) {
            v.fromNumber = QStringLiteral("+13105550133");
            v.aiSummary.reset();
        }),
    };
    start(AppRole::agent);
    VoicemailScreen* screen = open<VoicemailScreen>(1300, 780);
    // Taken before the first deliver(), while the stream has sent nothing.
    saveUiShot(window.get(), kVoicemail, QStringLiteral("loading"));
    deliver(mailbox);
    screen->_select(mailbox[0]);
    ASSERT_TRUE(waitFor([&] { return screen->detail() && !screen->detail()->player()->isLoading(); }));
    saveUiShot(window.get(), kVoicemail, QStringLiteral("wide_with_player_low_confidence"));

    // Applied with the page open, so the picture shows widgets that were restyled and not built
    // under the dark theme.
    AppTheme::dark().applyTo(*qApp);
    settle();
    saveUiShot(window.get(), kVoicemail, QStringLiteral("wide_dark"));
    AppTheme::light().applyTo(*qApp);

    resizeWindow(700, 780);
    // Waits again after the resize, so that the narrow picture cannot catch the player while it is
    // loading.
    ASSERT_TRUE(waitFor([&] { return screen->detail() && !screen->detail()->player()->isLoading(); }));
    saveUiShot(window.get(), kVoicemail, QStringLiteral("narrow_detail"));
    // Going back drops the selection, which brings the list back in the narrow layout.
    screen->backButton()->click();
    settle();
    saveUiShot(window.get(), kVoicemail, QStringLiteral("narrow_list"));

    deliver({});
    saveUiShot(window.get(), kVoicemail, QStringLiteral("empty"));
    // A plain std::runtime_error, so the page has to present an error that is not an AppFailure.
    failStream(std::make_exception_ptr(std::runtime_error("Realtime channel closed by the server (1011).")));
    saveUiShot(window.get(), kVoicemail, QStringLiteral("stream_error"));
}

}  // namespace
}  // namespace zelmo::test
