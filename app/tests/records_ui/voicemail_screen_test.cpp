/*
 * Checks the voicemail page from the mailbox stream down to the cached audio file: what is listed,
 * what the details say, which writes are sent and when a player lives and dies. Most tests open
 * the page with openMailbox(), select a message and compare what the widgets, the recorded
 * requests, the fake player's trail or the cache folder show. The audio link is fetched and the
 * file downloaded asynchronously, so tests that look at the player wait for it to settle first.
 * Two tests need no page and check the age and clock texts directly.
 */
#include "records_fixture.h"

#include "core/errors/app_failure.h"
#include "core/notifications/toast_bar.h"
#include "features/voicemail/presentation/voicemail_detail.h"
#include "features/voicemail/presentation/voicemail_list_model.h"
#include "features/voicemail/presentation/voicemail_player.h"
#include "features/voicemail/presentation/voicemail_screen.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_slider.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/text_field.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace zelmo::test {
namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC);

class VoicemailScreenTest : public RecordsFixture {
protected:
    // The page is opened before the messages are delivered, because deliver() needs the sink that
    // opening creates. The default width gives the layout with list and details side by side; the
    // tests pass 700 for the one that shows one at a time.
    VoicemailScreen* openMailbox(std::vector<Voicemail> messages, int width = 1300) {
        start(AppRole::agent);
        VoicemailScreen* screen = open<VoicemailScreen>(width);
        deliver(std::move(messages));
        return screen;
    }
    // Audio for every message from the local server, behind a link carrying a token.
    void serveAudio() {
        // The requested id becomes part of the audio path, so an error text can be traced to its
        // message. The token sits in the query, where a test can check that it is left out of that
        // text.
        replyTo(QStringLiteral("/functions/v1/get-voicemail-audio"), [this](const supabase::HttpRequest& request) {
            const Json body = Json::parse(request.body.toStdString());
            const QString id = QString::fromStdString(body.at("voicemail_id").get<std::string>());
            return supabase::test::jsonReply(
                200, {{"url", audio.url(QStringLiteral("/audio/%1.wav?token=secret-token").arg(id)).toString().toStdString()}});
        });
    }
    // Reads the model and not the drawn rows, so it gives the ids in list order after filter and
    // search, including rows scrolled out of view.
    static QStringList shownIds(const VoicemailScreen* screen) {
        QStringList ids;
        for (int row = 0; row < screen->model()->rowCount(); ++row) {
            ids << screen->model()->message(row).id;
        }
        return ids;
    }
    // Settled does not mean playable: a player that failed has also stopped loading. Tests that
    // need the audio check error() afterwards. With no details open the result is false, so
    // waiting on it also waits for them to appear.
    static bool playerSettled(const VoicemailScreen* screen) {
        return screen->detail() && !screen->detail()->player()->isLoading();
    }
    // Counts each request that is not a GET, from the start of the test. The path must end with
    // the whole text given, so "/rest/v1/voicemails" does not count writes to
    // "/rest/v1/voicemail_events".
    int writesTo(const QString& table) const {
        int writes = 0;
        for (const supabase::HttpRequest& request : transport->requests) {
            writes += request.url.path().endsWith(table) && request.method != "GET" ? 1 : 0;
        }
        return writes;
    }
};

// The tests pick messages by position, so the order is part of the contract: 0 unread, 1 refund, 2
// done, 3 pending, 4 called-back. They run from newest to oldest, a minute apart. Positions here
// and model rows part after row 1 under the "all" filter, which leaves out the archived "done":
// row 2 is then "pending".
std::vector<Voicemail> sampleMailbox() {
    return {
        voicemail(QStringLiteral("unread"), kNow, [](Voicemail& v) {
            v.fromNumber = QStringLiteral("+12125550199");
            v.isRead = false;
        }),
        voicemail(QStringLiteral("refund"), kNow.addSecs(-60), [](Voicemail& v) {
            v.fromNumber = QStringLiteral("+13105550111");
            v.aiSummary = QStringLiteral("Refund requested for a cancelled visit.");
            v.callbackRequired = true;
        }),
        voicemail(QStringLiteral("done"), kNow.addSecs(-120), [](Voicemail& v) {
            v.fromNumber = QStringLiteral("+13105550122");
            v.status = QStringLiteral("completed");
            v.isArchived = true;
        }),
        voicemail(QStringLiteral("pending"), kNow.addSecs(-180), [](Voicemail& v) {
            v.fromNumber = QStringLiteral("+13105550133");
            v.aiSummary.reset();
        }),
        voicemail(QStringLiteral("called-back"), kNow.addSecs(-240), [](Voicemail& v) {
            v.fromNumber = QStringLiteral("+13105550144");
            v.callbackRequired = true;
            v.status = QStringLiteral("completed");
        }),
    };
}

TEST(VoicemailAgeTest, WholeUnitsRoundedDown) {
    // The cases sit close to the unit borders: 59 seconds is still "now" while 61 is "1m", and 25
    // hours drop the odd hour to give "1d". The -30 is a time 30 seconds ahead of kNow, which must
    // read "now" and not a negative age.
    const struct {
        qint64 secondsAgo;
        const char* label;
    } cases[] = {{-30, "now"}, {59, "now"}, {61, "1m"}, {59 * 60, "59m"}, {23 * 3600, "23h"}, {25 * 3600, "1d"}, {3 * 86400 + 5, "3d"}};
    for (const auto& c : cases) {
        EXPECT_EQ(VoicemailListModel::age(kNow.addSecs(-c.secondsAgo), kNow), QLatin1String(c.label)) << c.secondsAgo;
    }
}

TEST(VoicemailClockTest, MinutesKeepTwoDigitsAndGrow) {
    // 247900 ms is 247.9 seconds; the fraction is dropped, leaving 4 minutes and 7 seconds. The
    // next case shows that 75 minutes stay minutes and do not turn into an hour and a quarter.
    EXPECT_EQ(VoicemailPlayer::_clock(4 * 60'000 + 7'900), QStringLiteral("04:07"));
    EXPECT_EQ(VoicemailPlayer::_clock(75 * 60'000), QStringLiteral("75:00"));
    EXPECT_EQ(VoicemailPlayer::_clock(0), QStringLiteral("00:00"));
}

TEST_F(VoicemailScreenTest, SearchAndFilterDecideWhatIsListed) {
    VoicemailScreen* screen = openMailbox(sampleMailbox());
    struct Case {
        MailboxFilter filter;
        const char* search;
        QStringList ids;
    };
    // "done" is both completed and archived: it is missing under "all" but listed under the other
    // two. The search ignores outer spaces and letter case, and " 555019 " finds part of
    // +12125550199.
    const std::vector<Case> cases{
        {MailboxFilter::all, "", {"unread", "refund", "pending", "called-back"}},
        {MailboxFilter::unread, "", {"unread"}},
        // A callback marked completed has been made: it leaves the queue.
        {MailboxFilter::callback, "", {"refund"}},
        {MailboxFilter::completed, "", {"done", "called-back"}},
        {MailboxFilter::archived, "", {"done"}},
        {MailboxFilter::all, " 555019 ", {"unread"}},
        {MailboxFilter::all, "REFUND", {"refund"}},
        // A message without a summary matches only by its number.
        {MailboxFilter::all, "processing", {}},
        {MailboxFilter::all, "5550133", {"pending"}},
    };
    // Both filter and search are set for every case, so no case depends on the one before it.
    for (const Case& c : cases) {
        screen->setFilter(c.filter);
        screen->searchField()->setText(QLatin1String(c.search));
        settle();
        // With nothing to list, the page shows its empty text in place of the list, so that text
        // is checked and not the model's rows.
        if (c.ids.isEmpty()) {
            EXPECT_EQ(screen->content()->currentWidget()->findChild<QLabel*>()->text(), QStringLiteral("No voicemail messages"));
        } else {
            EXPECT_EQ(shownIds(screen), c.ids) << c.filter.label().toStdString() << " / " << c.search;
        }
    }
}

// A message marked completed has had its callback: its row and its details no longer ask for one.
TEST_F(VoicemailScreenTest, OnlyAMessageStillOwedACallbackIsMarkedForOne) {
    serveAudio();
    // Time, number and summary are the same for all messages, so apart from their ids the rows can
    // differ only through callback and status. That is what makes comparing their pictures
    // meaningful.
    const auto message = [](const char* id, bool callback, const char* status) {
        return voicemail(QLatin1String(id), kNow, [=](Voicemail& v) {
            v.callbackRequired = callback;
            v.status = QLatin1String(status);
        });
    };
    // The fourth message keeps "none" from being the last row, so a last row drawn differently
    // could not upset the comparison of rows 1 and 2.
    const std::vector<Voicemail> mailbox{message("owed", true, "new"), message("called-back", true, "completed"),
                                         message("none", false, "new"), message("last", false, "new")};
    VoicemailScreen* screen = openMailbox(mailbox);
    // Grabs the pixels of one row from the viewport, the widget whose coordinates visualRect()
    // uses.
    const auto row = [&](int n) {
        return screen->list()->viewport()->grab(screen->list()->visualRect(screen->model()->index(n))).toImage();
    };
    EXPECT_NE(row(0), row(2)) << "the owed callback is marked";
    EXPECT_EQ(row(1), row(2)) << "the completed one is drawn as one that asked for none";

    // Selecting comes after the pictures, so that no highlight set here gets into the compared
    // rows.
    screen->_select(mailbox[0]);
    EXPECT_TRUE(screen->detail()->shownTexts().contains(QStringLiteral("Callback required")));
    screen->_select(mailbox[1]);
    EXPECT_FALSE(screen->detail()->shownTexts().contains(QStringLiteral("Callback required")));
}

TEST_F(VoicemailScreenTest, OpeningAnUnreadMessageMarksItReadOnce) {
    VoicemailScreen* screen = openMailbox(sampleMailbox());
    // Row 1 was read already, so opening it must send no write. The message is copied out of the
    // model, which keeps the argument valid even if selecting changes the model's rows.
    screen->_select(Voicemail(screen->model()->message(1)));
    settle();
    EXPECT_EQ(writesTo(QStringLiteral("/rest/v1/voicemails")), 0);

    screen->_select(Voicemail(screen->model()->message(0)));
    // Waits for the event to be recorded and only then counts the writes to the message, so
    // exactly one of each must have been sent by that time.
    ASSERT_TRUE(waitFor([&] { return writesTo(QStringLiteral("/rest/v1/voicemail_events")) == 1; }));
    EXPECT_EQ(writesTo(QStringLiteral("/rest/v1/voicemails")), 1);
}

// Selection is by id: archiving hides the message under "All", "Archived" shows it selected again.
TEST_F(VoicemailScreenTest, SelectionSurvivesAFilterThatHidesIt) {
    serveAudio();
    std::vector<Voicemail> mailbox = sampleMailbox();
    VoicemailScreen* screen = openMailbox(mailbox);
    screen->_select(mailbox[1]);
    settle();
    ASSERT_NE(screen->detail(), nullptr);

    // The stream carries whole lists, so the change is made in the test's copy and the full
    // mailbox is delivered again.
    mailbox[1].isArchived = true;
    mailbox[1].status = QStringLiteral("archived");
    deliver(mailbox);
    EXPECT_EQ(screen->detail(), nullptr);
    EXPECT_TRUE(screen->emptyDetail()->isVisible());

    // Nothing is selected again here: the details return from the remembered id alone, and without
    // a settle(), so setFilter() has to bring them back at once.
    screen->setFilter(MailboxFilter::archived);
    ASSERT_NE(screen->detail(), nullptr);
    EXPECT_EQ(screen->detail()->voicemail().id, QStringLiteral("refund"));
    EXPECT_EQ(screen->selectedId(), QStringLiteral("refund"));
}

TEST_F(VoicemailScreenTest, NarrowLayoutShowsTheListOrTheMessage) {
    serveAudio();
    VoicemailScreen* screen = openMailbox(sampleMailbox(), 700);
    EXPECT_TRUE(screen->list()->isVisible());
    EXPECT_FALSE(screen->emptyDetail()->isVisible());

    const QRect row = screen->list()->visualRect(screen->model()->index(1));
    // A real mouse click and not _select(), so the way from the list's click to the selection is
    // covered too.
    QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, row.center());
    settle();
    EXPECT_FALSE(screen->list()->isVisible());
    EXPECT_TRUE(screen->backButton()->isVisible());
    ASSERT_NE(screen->detail(), nullptr);

    screen->backButton()->click();
    settle();
    EXPECT_TRUE(screen->list()->isVisible());
    EXPECT_EQ(screen->detail(), nullptr);
    // Unlike a filter that hides the message, the back button forgets the selected id.
    EXPECT_FALSE(screen->selectedId());
}

TEST_F(VoicemailScreenTest, DetailShowsTheAutomatedResults) {
    serveAudio();
    const std::vector<Voicemail> mailbox{
        voicemail(QStringLiteral("low"), kNow, [](Voicemail& v) {
            // Just under the limit, with the next message exactly on it: 0.64 warns and 0.65 does
            // not. The "unknown" message sets no confidence and must not warn either.
            v.transcriptionConfidence = 0.64;
            v.aiPriority = QStringLiteral("high");
            v.callbackRequired = true;
            // Three forms of action item: an object with a description shows that description, a
            // plain string shows itself, and an object without a description shows its compact
            // JSON.
            v.aiActionItems = Json::array({{{"description", "Call back before 5pm"}}, "Send the form", {{"due", "today"}}});
        }),
        voicemail(QStringLiteral("edge"), kNow, [](Voicemail& v) { v.transcriptionConfidence = 0.65; }),
        voicemail(QStringLiteral("unknown"), kNow, [](Voicemail& v) { v.aiSummary.reset(); }),
        voicemail(QStringLiteral("failed"), kNow, [](Voicemail& v) {
            v.aiSummary.reset();
            v.processingStatus = QStringLiteral("failed");
            v.lastError = QStringLiteral("The analysis service timed out");
        }),
    };
    VoicemailScreen* screen = openMailbox(mailbox);
    const QString warning = QStringLiteral("AI result may be inaccurate — review recommended.");

    screen->_select(mailbox[0]);
    // contains() on the list compares whole entries, so each expected text must be the full text
    // of one label. The three action items are therefore expected in a single label with line
    // breaks.
    QStringList shown = screen->detail()->shownTexts();
    EXPECT_TRUE(shown.contains(warning));
    EXPECT_TRUE(shown.contains(QStringLiteral("high priority")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Callback required")));
    EXPECT_TRUE(shown.contains(QStringLiteral("• Call back before 5pm\n• Send the form\n• {\"due\":\"today\"}"))) << shown.join('|').toStdString();

    screen->_select(mailbox[1]);
    EXPECT_FALSE(screen->detail()->shownTexts().contains(warning));

    screen->_select(mailbox[2]);
    shown = screen->detail()->shownTexts();
    EXPECT_FALSE(shown.contains(warning));
    EXPECT_TRUE(shown.contains(QStringLiteral("AI processing has not completed.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Transcription pending.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("No suggested actions.")));

    // A failed analysis says so, with its reason and the way to run it again, and never reads as pending.
    screen->_select(mailbox[3]);
    shown = screen->detail()->shownTexts();
    EXPECT_TRUE(shown.contains(QStringLiteral(
        "AI processing failed: The analysis service timed out. Use Retry AI to process the message again.")))
        << shown.join('|').toStdString();
    // Exactly two entries must carry this text. The exact count also fails if a further section
    // repeats it.
    EXPECT_EQ(shown.count(QStringLiteral("Not available: AI processing failed.")), 2);
    EXPECT_FALSE(shown.contains(QStringLiteral("Transcription pending.")));
    EXPECT_FALSE(shown.contains(QStringLiteral("AI processing has not completed.")));
    EXPECT_TRUE(screen->detail()->retryButton()->isEnabled());
}

TEST_F(VoicemailScreenTest, AFailedActionIsShown) {
    serveAudio();
    // The status sent is put into the refusal, so the toast proves which write a button made: a
    // body with status "completed" gives "This message cannot be completed." The toast must show
    // that message alone, without the code or the hint.
    replyTo(QStringLiteral("/voicemails"), [](const supabase::HttpRequest& request) {
        const std::string status = Json::parse(request.body.toStdString()).value("status", "");
        return supabase::test::jsonReply(400, {{"code", "P0001"}, {"message", "This message cannot be " + status + "."}, {"hint", "refused"}});
    });
    replyJson(QStringLiteral("/functions/v1/process-conversation-ai"), 503, {{"error", "The AI service is busy."}});
    // Already read, so that opening it sends no write of its own for the handler above to refuse.
    const std::vector<Voicemail> mailbox{voicemail(QStringLiteral("v1"), kNow, [](Voicemail& v) { v.isRead = true; })};
    VoicemailScreen* screen = openMailbox(mailbox);
    screen->_select(mailbox[0]);
    // Kept for all three clicks. No new list is delivered meanwhile, so the buttons taken from it
    // stay those of the open message.
    VoicemailDetail* detail = screen->detail();
    const struct {
        QPushButton* button;
        QString message;
    } cases[] = {
        {detail->retryButton(), QStringLiteral("The AI service is busy.")},
        {detail->completeButton(), QStringLiteral("This message cannot be completed.")},
        {detail->archiveButton(), QStringLiteral("This message cannot be archived.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        c.button->click();
        // The three texts differ, so the toast of the click before cannot satisfy this wait.
        ASSERT_TRUE(waitFor([&] { return !toasts().isEmpty() && toasts().back()->message() == c.message; }))
            << (toasts().isEmpty() ? std::string("no toast") : toasts().back()->message().toStdString());
        EXPECT_EQ(toasts().back()->kind(), ToastKind::error);
    }
}

TEST_F(VoicemailScreenTest, StreamStatesTakeTheContentsPlace) {
    // Opened by hand, because openMailbox() would deliver a list and skip the waiting state.
    start(AppRole::agent);
    VoicemailScreen* screen = open<VoicemailScreen>();
    EXPECT_TRUE(screen->content()->currentIndex() == 0);  // waiting for the first list

    failStream(std::make_exception_ptr(AppFailure(QStringLiteral("Realtime connection lost."), QStringLiteral("realtime"))));
    EXPECT_EQ(screen->errorLabel()->text(), QStringLiteral("AppFailure(realtime): Realtime connection lost."));
    EXPECT_TRUE(screen->searchField()->isEnabled());

    // A list after the error takes the error's place, so the error must not end the page's
    // listening.
    deliver({});
    EXPECT_EQ(screen->content()->currentWidget()->findChild<QLabel*>()->text(), QStringLiteral("No voicemail messages"));
}

// The player downloads the audio into the cache folder and plays the file; showing another message
// closes it, which deletes its file.
TEST_F(VoicemailScreenTest, EachMessageGetsItsOwnPlayerAndFile) {
    serveAudio();
    std::vector<Voicemail> mailbox = sampleMailbox();
    VoicemailScreen* screen = openMailbox(mailbox);
    screen->_select(mailbox[1]);
    ASSERT_TRUE(waitFor([&] { return playerSettled(screen); }));
    VoicemailPlayer* first = screen->detail()->player();
    ASSERT_FALSE(first->error()) << first->error()->toStdString();
    EXPECT_EQ(cachedFiles(), QStringList{"voicemail_refund.wav"});
    // The last command is a load of the local path, which shows that the player is given the
    // downloaded file and not the link.
    EXPECT_EQ(player.trail(player.lastPlayer()).last(), QStringLiteral("load:") + *first->cachedPath());
    EXPECT_EQ(first->clockLabel()->text(), QStringLiteral("00:00 / 00:04"));
    EXPECT_TRUE(first->positionSlider()->isEnabled());

    // Volume and speed go to the player; a volume the player reports moves the slider.
    const int id = player.lastPlayer();
    EXPECT_EQ(first->volumeSlider()->value(), 100);
    // The slider runs in percent and the player in fractions: 50 is sent as 0.5, and the 0.3
    // reported further down has to show as 30.
    first->volumeSlider()->setValue(50);
    first->speedMenu()->setCurrentValue(1.5);
    // Emitted by hand so the page reacts as it does to a choice made in the menu.
    emit first->speedMenu()->valueChanged(1.5);
    settle();
    // Only the last two commands are compared, as the trail already holds those from loading.
    EXPECT_EQ(player.trail(id).mid(player.trail(id).size() - 2), (QStringList{"setVolume:0.5", "setRate:1.5"}));
    EXPECT_EQ(first->speed(), 1.5);
    player.send(id, QCborMap{{QStringLiteral("type"), QStringLiteral("volume")}, {QStringLiteral("volume"), 0.3}});
    settle();
    EXPECT_EQ(first->volumeSlider()->value(), 30);

    // A new version of the same message keeps its player.
    mailbox[1].isRead = true;
    mailbox[1].aiCategory = QStringLiteral("Billing");
    deliver(mailbox);
    // The same pointer means that a redelivered message does not interrupt its own playback.
    EXPECT_EQ(screen->detail()->player(), first);

    screen->_select(mailbox[3]);
    ASSERT_TRUE(waitFor([&] { return playerSettled(screen); }));
    EXPECT_EQ(cachedFiles(), QStringList{"voicemail_pending.wav"});
    // Expects the players to be numbered from 1, the first being that of "refund".
    EXPECT_TRUE(player.isDisposed(1));
}

TEST_F(VoicemailScreenTest, ADownloadFinishingAfterItsPlayerClosedDeletesItsFile) {
    serveAudio();
    // Set before the message is selected, so that the server keeps the download open until
    // release().
    audio.hold = true;
    std::vector<Voicemail> mailbox = sampleMailbox();
    // The narrow layout is used because its back button closes the details, and the player with
    // them, while the download is under way.
    VoicemailScreen* screen = openMailbox(mailbox, 700);
    screen->_select(mailbox[1]);
    // Once the server holds a request, the download has begun; closing earlier would test a player
    // that never asked for the file.
    ASSERT_TRUE(waitFor([&] { return audio.heldCount() == 1; }));
    screen->backButton()->click();
    settle();
    ASSERT_EQ(screen->detail(), nullptr);

    // The wait that follows has a condition that is never true, so it runs to its limit and gives
    // the download time to finish. The folder is then listed without the "voicemail_" pattern, so
    // a leftover under another name is found too.
    audio.release();
    // The download completes in the background; nothing may be left of it.
    waitFor([] { return false; }, 500);
    EXPECT_TRUE(QDir(cacheDir.filePath(QStringLiteral("zelmo"))).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(player.trail(player.lastPlayer()).filter(QStringLiteral("load")).size(), 0);
}

TEST_F(VoicemailScreenTest, PlayerFailuresShowTheirTextWithoutTheLinksToken) {
    serveAudio();
    // Only the audio server fails; the link request still succeeds, so the error comes from the
    // download itself.
    audio.status = 404;
    std::vector<Voicemail> mailbox = sampleMailbox();
    VoicemailScreen* screen = openMailbox(mailbox);
    screen->_select(mailbox[1]);
    ASSERT_TRUE(waitFor([&] { return playerSettled(screen); }));
    const QString text = screen->detail()->player()->error().value_or(QString());
    // The text must name the status and the address up to ".wav", with the query that holds the
    // token removed.
    EXPECT_TRUE(text.contains(QStringLiteral("Voicemail download failed (404)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(audio.url(QStringLiteral("/audio/refund.wav")).toString())) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("secret-token"))) << text.toStdString();
    EXPECT_TRUE(cachedFiles().isEmpty());

    // A reply with neither a link nor an error.
    replyJson(QStringLiteral("/functions/v1/get-voicemail-audio"), 200, {{"status", "ok"}});
    // Another message gets a new player, which asks for its link again and meets the reply just
    // set. With no code to show, the failure reads "AppFailure(null)".
    screen->_select(mailbox[3]);
    ASSERT_TRUE(waitFor([&] { return playerSettled(screen); }));
    EXPECT_EQ(screen->detail()->player()->error(), QStringLiteral("AppFailure(null): Playback unavailable"));
}

}  // namespace
}  // namespace zelmo::test
