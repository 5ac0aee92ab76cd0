/*
 * Opens the recording player dialog in a test window and checks it from both ends. The backend
 * reply supplies the playback link, and the fake player answers the load and sends events.
 * openPlayer() and closePlayer() wrap the asynchronous opening and closing, so a test can look at
 * the dialog once it is loaded and open another after it is gone. What the user sees is read from
 * the dialog and its controls; what the player was told is read from its trail of calls.
 */
#include "records_fixture.h"

#include "features/calls/presentation/recording_player_controls.h"
#include "features/calls/presentation/recording_player_dialog.h"
#include "shared/widgets/app_slider.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/round_icon_button.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace zelmo::test {
namespace {

const QString kLink = QStringLiteral("https://files.test/rec-1.mp3?token=t1");

class RecordingPlayerDialogTest : public RecordsFixture {
protected:
    void SetUp() override {
        // The reply is in place before the app starts; a test that needs another one replaces it
        // before opening the dialog.
        replyJson(QStringLiteral("/functions/v1/get-recording-url"), 200, {{"url", kLink.toStdString()}});
        start(AppRole::agent);
    }
    RecordingPlayerDialog* openPlayer(bool waitUntilLoaded = true) {
        RecordingPlayerDialog::show(window.get(), *container, QStringLiteral("rec-1"), QStringLiteral("Ada Lovelace"));
        settle();
        // value(0) gives null when no dialog is found. The search takes the first one, so an
        // earlier dialog has to be closed before the next is opened.
        auto* dialog = window->findChildren<RecordingPlayerDialog*>().value(0);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_NE(dialog, nullptr);
        if (dialog && waitUntilLoaded) {
            EXPECT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
        }
        return dialog;
    }
    // Closes the dialog and waits until it is gone (it deletes itself).
    void closePlayer(RecordingPlayerDialog* dialog) {
        dialog->closeButton()->click();
        ASSERT_TRUE(waitFor([&] { return window->findChildren<RecordingPlayerDialog*>().isEmpty(); }));
    }
    // Gathers the text of the labels inside info notes only, so a message shown elsewhere in the
    // dialog does not count.
    static QStringList notes(const QWidget* dialog) {
        QStringList texts;
        for (const InfoNote* note : dialog->findChildren<InfoNote*>()) {
            for (const QLabel* label : note->findChildren<QLabel*>()) {
                texts << label->text();
            }
        }
        return texts;
    }
};

// Each opening asks for a new link, loads it without playing, and releases its player on close.
TEST_F(RecordingPlayerDialogTest, LoadsANewLinkPerOpening) {
    // Keeps the load open, so the loading state can be examined before the test ends it.
    player.holdLoads = true;
    RecordingPlayerDialog* dialog = openPlayer(false);
    // The link must reach the player unchanged, with its query, since the token is part of it.
    ASSERT_TRUE(waitFor([&] { return player.trail(1).contains(QStringLiteral("load:") + kLink); }));
    EXPECT_TRUE(dialog->isLoading());
    EXPECT_FALSE(dialog->controls()->isVisible());

    player.finishLoad();
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
    EXPECT_TRUE(dialog->controls()->isVisible());
    EXPECT_EQ(dialog->controls()->positionText(), QStringLiteral("00:00"));
    // The fake reports 4000 ms by default, shown as 00:04.
    EXPECT_EQ(dialog->controls()->lengthText(), QStringLiteral("00:04"));
    // Loading alone must not start playback.
    EXPECT_FALSE(player.trail(1).contains(QStringLiteral("play")));

    closePlayer(dialog);
    ASSERT_TRUE(waitFor([&] { return player.isDisposed(1); }));

    player.holdLoads = false;
    // The second opening must cause a second link request, which gives the count of 2 below.
    closePlayer(openPlayer());
    EXPECT_EQ(requestsTo(QStringLiteral("get-recording-url")), 2);
}

TEST_F(RecordingPlayerDialogTest, AFailedLinkShowsItsMessageInsteadOfControls) {
    struct Case {
        int status;
        Json reply;
        QString message;
    };
    // An empty link and a reply that is not an object lead to the same message. The last reply has
    // both a link and an error, and the error wins.
    const std::vector<Case> cases{
        {200, {{"url", ""}}, QStringLiteral("No playback URL was returned.")},
        {200, Json::array(), QStringLiteral("No playback URL was returned.")},
        {200, {{"url", "https://files.test/x.mp3"}, {"error", "This recording was deleted after its retention period."}},
         QStringLiteral("This recording was deleted after its retention period.")},
    };
    for (const Case& c : cases) {
        replyJson(QStringLiteral("/functions/v1/get-recording-url"), c.status, c.reply);
        RecordingPlayerDialog* dialog = openPlayer();
        EXPECT_EQ(dialog->failure(), c.message) << c.reply.dump();
        EXPECT_TRUE(notes(dialog).contains(c.message));
        EXPECT_FALSE(dialog->controls()->isVisible());
        closePlayer(dialog);
    }
}

TEST_F(RecordingPlayerDialogTest, ControlsFollowAndDriveThePlayer) {
    RecordingPlayerDialog* dialog = openPlayer();
    RecordingPlayerControls* controls = dialog->controls();
    const int id = player.lastPlayer();
    // Drops the calls made while opening, so the trails below start with the first button.
    player.calls.clear();

    // Puts the player at its very end, 4000 of 4000 ms.
    player.position(id, 4000);
    settle();
    controls->backButton()->click();  // 4 s in: back to the start, not before it
    controls->forwardButton()->click();  // 10 s ahead of the start: held at the 4 s end
    settle();
    EXPECT_EQ(player.trail(id), (QStringList{"seek:0", "seek:4000"}));

    player.status(id, QStringLiteral("buffering"));
    settle();
    // While buffering, the main button takes no clicks; "ready" makes it usable again.
    EXPECT_FALSE(controls->mainButton()->isEnabled());
    player.status(id, QStringLiteral("ready"));
    player.state(id, QStringLiteral("playing"));
    settle();
    EXPECT_EQ(controls->mainButton()->toolTip(), QStringLiteral("Pause"));
    // The fake only records "pause" and does not change state by itself, so the test sends each
    // state the screen is to see.
    controls->mainButton()->click();
    player.state(id, QStringLiteral("completed"));
    settle();
    EXPECT_EQ(controls->mainButton()->toolTip(), QStringLiteral("Play again"));
    // After the end, one click means two calls: "seek:0" and then "play". Without the seek,
    // playback would resume at the end.
    controls->mainButton()->click();
    controls->speedButtons().at(2)->click();
    EXPECT_EQ(controls->speedButtons().at(2)->text(), QStringLiteral("1.5x"));
    settle();
    EXPECT_EQ(player.trail(id), (QStringList{"seek:0", "seek:4000", "pause", "seek:0", "play", "setRate:1.5"}));
    closePlayer(dialog);
}

TEST_F(RecordingPlayerDialogTest, WithoutALengthTheSliderStaysAtTheStart) {
    // No duration event will come, so a position has nothing to be measured against.
    player.durationMs.reset();
    RecordingPlayerDialog* dialog = openPlayer();
    player.position(player.lastPlayer(), 3000);
    settle();
    // At 3000 ms with no known length, the slider must be disabled and still stand at 0.
    EXPECT_FALSE(dialog->controls()->slider()->isEnabled());
    EXPECT_EQ(dialog->controls()->slider()->value(), 0);
    closePlayer(dialog);
}

// A link that expired while paused fails when playback resumes; the error stays until the dialog is
// closed, and the next opening asks for a new link.
TEST_F(RecordingPlayerDialogTest, APlayerErrorAfterLoadingReplacesTheControls) {
    RecordingPlayerDialog* dialog = openPlayer();
    const int id = player.lastPlayer();
    player.state(id, QStringLiteral("paused"));
    dialog->controls()->mainButton()->click();
    // Only the error event is sent, with no status change, so the event alone has to bring up the
    // failure.
    player.error(id, QStringLiteral("Access to the media was denied (403)."));
    settle();
    EXPECT_EQ(dialog->failure(), QStringLiteral("Access to the media was denied (403)."));
    EXPECT_FALSE(dialog->controls()->isVisible());
    closePlayer(dialog);

    RecordingPlayerDialog* again = openPlayer();
    // A new dialog starts without the earlier error, and the two openings made two link requests.
    EXPECT_FALSE(again->failure());
    EXPECT_EQ(requestsTo(QStringLiteral("get-recording-url")), 2);
    closePlayer(again);
}

TEST_F(RecordingPlayerDialogTest, MediaThePlayerCannotLoadIsAnError) {
    // The fake reports this text twice, as an event and as the failure of the "load" call; the
    // dialog must end with the message itself.
    player.loadError = QStringLiteral("The file is not audio.");
    RecordingPlayerDialog* dialog = openPlayer();
    EXPECT_EQ(dialog->failure(), QStringLiteral("The file is not audio."));
    closePlayer(dialog);
}

}  // namespace
}  // namespace zelmo::test
