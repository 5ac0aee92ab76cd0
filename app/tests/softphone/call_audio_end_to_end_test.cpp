// Recordings and voicemail from calls made in the app, end to end: the agent's softphone (real WebRTC
// plug-in) against the running stack. With recording on, the gateway has the stand-in record the
// answered call, which hears the agent's microphone; a caller sent to voicemail leaves a message. Both
// reach the agent's own Recordings and Voicemail pages, whose players load the audio the gateway
// stored. Runs under scripts/with-desktop-services after `backend/run start`.
#include "../softphone_media/softphone_with_audio.h"

#include "features/calls/presentation/recording_player_controls.h"
#include "features/calls/presentation/recording_player_dialog.h"
#include "features/calls/presentation/recording_tile_model.h"
#include "features/calls/presentation/recordings_screen.h"
#include "features/voicemail/presentation/voicemail_detail.h"
#include "features/voicemail/presentation/voicemail_list_model.h"
#include "features/voicemail/presentation/voicemail_player.h"
#include "features/voicemail/presentation/voicemail_screen.h"

#include "routing/route.h"
#include "routing/router.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;

namespace {

// Tests drive two sides at once: `phone` is the agent's softphone from the base fixture, while
// `superAdmin` changes the stack's recording setting. That setting belongs to the running stack,
// so it outlives a test, and each TearDown has to put it back.
class CallAudioEndToEnd : public zelmo::testing::SoftphoneWithAudio {
protected:
    // The pages' players need the audio-player plug-in.
    bool playsTones() const override { return true; }

    void SetUp() override {
        SoftphoneWithAudio::SetUp();
        // Returning from the base SetUp does not stop this one, so a skip or fatal failure there
        // must be checked here. `superAdmin` then stays null, which TearDown relies on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        superAdmin = signedIn(QStringLiteral("super_admin"));
        const Json settings = await(superAdmin->from(QStringLiteral("telnyx_settings")).select(QStringLiteral("id,recording_enabled")).single());
        settingsId = QString::fromStdString(settings["id"].get<std::string>());
        // Read before a test can call setRecording, so TearDown restores the value the stack had
        // and not the test's own.
        recordingWas = settings["recording_enabled"].get<bool>();
        // The routes build blank widgets: the router is there because the pages' constructors take
        // one, and the pages under test are created by openPage instead.
        auto page = [](const QString& path) {
            return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
        };
        router = std::make_unique<routing::Router>(
            std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/recordings")), page(QStringLiteral("/voicemail"))},
            routing::RouterOptions{.initialLocation = QStringLiteral("/")});
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
        window->resize(1280, 800);
        window->show();
    }
    void TearDown() override {
        // Null when SetUp returned early; there is then no setting to restore and no client to
        // restore it with.
        if (superAdmin) {
            setRecording(recordingWas);
        }
        // Deleting the window deletes the pages in it. They were built on the phone's container,
        // so they have to go before the base fixture is torn down.
        window.reset();
        SoftphoneWithAudio::TearDown();
    }

    // Waits for the update to finish, so a call dialled afterwards is placed with the new setting.
    // The filter on `settingsId` limits the write to the row that SetUp read.
    void setRecording(bool on) {
        await(superAdmin->from(QStringLiteral("telnyx_settings"))
                  .update(Json{{"recording_enabled", on}})
                  .eq(QStringLiteral("id"), settingsId)
                  .execute());
    }
    // The agent's own page, as the shell shows it.
    template <class Page>
    Page* openPage() {
        // The window is the page's parent and so its owner; callers must not delete the pointer,
        // and it is valid only until TearDown resets the window.
        auto* page = new Page(*phone->container, *router, window.get());
        window->layout()->addWidget(page);
        return page;
    }
    // The first value of `column` of the agent's row of `table` whose `key` is `value` ("" until there is one).
    QString agentReads(const char* table, const char* column, const char* key, const QString& value) {
        // Asks through the agent's own sign-in and not `superAdmin`, so a row counts only if the
        // agent can read it.
        const Json row = await(phone->backend->from(QString::fromLatin1(table))
                                   .select(QString::fromLatin1(column))
                                   .eq(QString::fromLatin1(key), value)
                                   .maybeSingle());
        // No row, a missing column, a null and a non-string value all end as "". A `recording_id`
        // that is still null therefore reads as "not yet" to a polling caller.
        const Json found = row.is_object() ? row.value(column, Json()) : Json();
        return found.is_string() ? QString::fromStdString(found.get<std::string>()) : QString();
    }

    std::unique_ptr<supabase::SupabaseClient> superAdmin;
    QString settingsId;
    bool recordingWas = false;
    // Declared before `window` so that it is destroyed after it: the pages hold on to this router.
    std::unique_ptr<routing::Router> router;
    std::unique_ptr<QWidget> window;
};

TEST_F(CallAudioEndToEnd, ARecordedCallShowsInRecordingsAndItsLinkPlays) {
    setRecording(true);
    await(phone->controller().dial(QStringLiteral("+12125550101")));
    // A copy, so the call's ids can still be read whatever hanging up does to the state.
    const ActiveCall placed = *phone->state().call();
    ASSERT_TRUE(callIsActive()) << "the far end did not answer";
    const QString callLogId = placed.callLogId().value_or(QString());
    const QString standInCallId = QString::fromStdString(phone->standInCallOf(placed.clientCallId()).value("callID", std::string()));
    ASSERT_TRUE(farEndHearsAgent(standInCallId));
    // The condition is never true, so this simply runs the event loop for the full two seconds and
    // gives the recording some length.
    pumpUntil([] { return false; }, 2000);
    await(phone->controller().hangup());
    ASSERT_TRUE(statusBecomes(callLogId, "completed")) << status(callLogId).toStdString();

    QString recordingId;
    // The predicate stores what it reads, so the id that ends the wait is the one used below. A
    // completed call may not have its recording yet, hence the separate wait.
    ASSERT_TRUE(pumpUntil([&] { return !(recordingId = agentReads("call_logs", "recording_id", "id", callLogId)).isEmpty(); }, 15000))
        << "the call log never got its recording";

    RecordingsScreen* screen = openPage<RecordingsScreen>();
    int row = -1;
    ASSERT_TRUE(pumpUntil([&] {
        for (int i = 0; i < screen->model()->rowCount(); ++i) {
            // Matching by id keeps recordings of earlier runs, which may have the same title, from
            // being taken for this one.
            if (screen->model()->tile(i).recordingId == recordingId) {
                row = i;
            }
        }
        return row >= 0;
    }, 10000)) << "the recording is not listed";
    const RecordingTile tile = screen->model()->tile(row);
    EXPECT_EQ(tile.title, QStringLiteral("Ada Answers"));
    EXPECT_TRUE(tile.playable);
    // The streamed text is evaluated only if the check fails, which is when `note` has a value to
    // dereference.
    EXPECT_FALSE(tile.note) << tile.note->toStdString();

    screen->activate(screen->model()->index(row));
    RecordingPlayerDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // Searched afresh on each pass, so a pointer from an earlier pass is never used after its
        // dialog has gone.
        dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            dialog = dialog ? dialog : qobject_cast<RecordingPlayerDialog*>(widget);
        }
        return dialog && !dialog->isLoading();
    }, 10000));
    ASSERT_FALSE(dialog->failure()) << dialog->failure()->toStdString();
    // The player read the length of the stored audio: the seconds the call was recorded.
    EXPECT_TRUE(pumpUntil([&] { return dialog->controls()->lengthText() != QLatin1String("00:00"); }, 5000));
    // Compares text, which orders correctly because the fields have a fixed width: "00:07" passes
    // and "00:10" fails.
    EXPECT_LE(dialog->controls()->lengthText(), QStringLiteral("00:09")) << dialog->controls()->lengthText().toStdString();
    dialog->closeButton()->click();
}

TEST_F(CallAudioEndToEnd, ACallerSentToVoicemailShowsInVoicemailAndTheMessagePlays) {
    ringAgent("+12125550108", true);
    ASSERT_TRUE(phone->state().incoming());
    // Taken before declining, while the invitation is still there to read; the later lookups all
    // depend on it.
    const QString callLogId = phone->state().incoming()->callLogId;
    ASSERT_FALSE(callLogId.isEmpty());
    await(phone->controller().declineIncoming());
    ASSERT_TRUE(statusBecomes(callLogId, "voicemail")) << status(callLogId).toStdString();

    // The caller speaks for a few seconds before the message is saved.
    QString voicemailId;
    // Looks the message up by this call's log, so one left by an earlier call cannot satisfy the
    // wait.
    ASSERT_TRUE(pumpUntil([&] { return !(voicemailId = agentReads("voicemails", "id", "call_log_id", callLogId)).isEmpty(); }, 20000))
        << "no message reached the agent's mailbox";

    VoicemailScreen* screen = openPage<VoicemailScreen>();
    int row = -1;
    ASSERT_TRUE(pumpUntil([&] {
        for (int i = 0; i < screen->model()->rowCount(); ++i) {
            if (screen->model()->message(i).id == voicemailId) {
                row = i;
            }
        }
        return row >= 0;
    }, 10000)) << "the message is not listed";
    const Voicemail message = screen->model()->message(row);
    EXPECT_EQ(message.fromNumber, QStringLiteral("+12125550108"));
    EXPECT_EQ(message.displayName(), QStringLiteral("Carl Caller"));
    EXPECT_EQ(message.status, QStringLiteral("new"));

    screen->_select(message);
    VoicemailPlayer* player = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // Both the detail pane and its player may not exist yet, so each pass looks them up again
        // and treats a missing one as still loading.
        player = screen->detail() ? screen->detail()->player() : nullptr;
        return player && !player->isLoading();
    }, 10000));
    ASSERT_FALSE(player->error()) << player->error()->toStdString();
    // An ASSERT because the lines below dereference the path.
    ASSERT_TRUE(player->cachedPath());
    EXPECT_GT(QFileInfo(*player->cachedPath()).size(), 1000);
    EXPECT_TRUE(player->cachedPath()->endsWith(QLatin1String(".mp3"))) << player->cachedPath()->toStdString();
    // Only the total after the slash is checked, so the playing position before it does not
    // matter. The wait allows for a length that appears after loading ends.
    EXPECT_TRUE(pumpUntil([&] { return player->clockLabel()->text().endsWith(QLatin1String("/ 00:05")); }, 5000))
        << player->clockLabel()->text().toStdString();
}

}  // namespace
