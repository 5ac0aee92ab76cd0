/*
 * Drives the live calls screen against canned server rows and checks its totals, card clocks,
 * hang-up flow, card order and column layout. A test fills `liveRows` or `todayRows` before it
 * opens the board, then waits for the cards or labels, since loading is asynchronous. Later
 * changes arrive through `pushLive`, an invalidated provider, the test clock, a sign-in or an
 * event sent to a widget. Recorded requests show what went out to the server, and toasts show what
 * the user was told.
 */
#include "calls_ui_fixture.h"

#include "features/calls/presentation/active_call_card.h"
#include "features/calls/presentation/active_calls_board.h"
#include "features/calls/application/active_calls_providers.h"
#include "features/calls/presentation/active_calls_screen.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/shell/confirm_dialog.h"

#include "core/notifications/toast_bar.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QStackedWidget>

using namespace zelmo;
using test::CallRow;

namespace {

// Opens the screen at its own address and finds cards by call id. The helpers look the screen up
// afresh each time, so they work across a close and reopen but need a screen to be open.
class ActiveCallsTest : public test::CallsUiFixture {
protected:
    ActiveCallsTest() : CallsUiFixture(QStringLiteral("/active-calls")) {}

    ActiveCallsScreen* openBoard(int width = 1280) { return open<ActiveCallsScreen>(width); }
    // The cast is unchecked: it holds only while the screen shown is the active calls one.
    ActiveCallsScreen* board() const { return static_cast<ActiveCallsScreen*>(shownScreen()); }
    QList<ActiveCallCard*> cards() const { return board()->board()->cards(); }
    ActiveCallCard* card(const QString& id) const {
        for (ActiveCallCard* card : cards()) {
            if (card->call().id == id) {
                return card;
            }
        }
        // Callers mostly dereference the result at once, so a test waits for the expected number
        // of cards before asking for one.
        return nullptr;
    }
    // A live call answered `talking` seconds ago (ringing, unanswered, when `talking` is negative).
    Json live(const QString& id, qint64 started, std::optional<qint64> answered, const QString& status,
              std::optional<QString> agent = QStringLiteral("Ben Agent")) const {
        // `started` and `answered` are ages in seconds, counted back from the test clock, so the
        // clock texts on the cards can be compared exactly.
        CallRow row;
        row.id = id;
        row.status = status;
        row.direction = QStringLiteral("inbound");
        row.startedAt = clock.now().addSecs(-started);
        // Without a value the call has no answer time at all. A negative value puts the answer
        // after the current time: -5 means five seconds ahead.
        if (answered) {
            row.answeredAt = clock.now().addSecs(-*answered);
        }
        row.agentName = agent;
        return row.toJson();
    }
    // Ends the call on `cardId` through its button, answering the confirmation with `confirm`.
    void endCall(const QString& cardId, bool confirm) {
        // The card must exist and its button must be usable. A failed assertion below leaves only
        // this helper, not the test that called it.
        card(cardId)->endButton()->click();
        ConfirmDialog* dialog = nullptr;
        // Each poll looks the dialog up again and stores it, so after the wait `dialog` points to
        // one that is on screen.
        ASSERT_TRUE(waitFor([&] { return (dialog = window->findChild<ConfirmDialog*>()) != nullptr && dialog->isVisible(); }));
        (confirm ? dialog->actionButton() : dialog->dismissButton())->click();
        // Lets the answer take effect, so that callers can check requests straight away, including
        // that none was sent.
        settle();
    }
};

TEST_F(ActiveCallsTest, TotalsFromTheBoardAndToday) {
    // The expected texts are the two totals for today. In the second case 40 seconds over two
    // answered calls gives 00:20 (over all three it would be 00:13), and two of three rounds to
    // 67%. In the third, 100 seconds over three gives 00:33. With no calls the average is left
    // out.
    const struct {
        const char* name;
        Json today;
        QStringList expected;
    } cases[] = {
        {"no call today", Json::array(),
         {"CALLS TODAY|0|0% answered", "TALK TIME TODAY|00:00"}},
        {"two of three answered",
         Json::array({{{"id", "t1"}, {"status", "completed"}, {"talk_time_seconds", 0}},
                      {{"id", "t2"}, {"status", "failed"}, {"talk_time_seconds", 0}},
                      {{"id", "t3"}, {"status", "busy"}, {"talk_time_seconds", 40}}}),
         {"CALLS TODAY|3|67% answered", "TALK TIME TODAY|00:40|avg 00:20"}},
        {"a third averaged down",
         Json::array({{{"id", "t4"}, {"status", "completed"}, {"talk_time_seconds", 50}},
                      {{"id", "t5"}, {"status", "completed"}, {"talk_time_seconds", 30}},
                      {{"id", "t6"}, {"status", "completed"}, {"talk_time_seconds", 20}}}),
         {"CALLS TODAY|3|100% answered", "TALK TIME TODAY|01:40|avg 00:33"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        todayRows = c.today;
        // All cases share one container, so today's figures from the case before must be dropped
        // before the board opens again.
        container->invalidate(todayCallStatsProvider);
        openBoard();
        // The first two totals describe the live calls and are checked separately below; `mid(2)`
        // leaves those for today.
        ASSERT_TRUE(waitFor([&] { return statTexts(board()->totals()).mid(2) == c.expected; }))
            << statTexts(board()->totals()).join(u',').toStdString();
        EXPECT_EQ(statTexts(board()->totals()).mid(0, 2),
                  (QStringList{"ON A CALL NOW|0|0 live total", "RINGING|0"}));
        EXPECT_TRUE(labelTexts(board()->pages()->currentWidget()).contains(QStringLiteral("Nothing live right now")));
    }
}

TEST_F(ActiveCallsTest, CardsShowTheCallAndItsClock) {
    // The first call started 3700 seconds ago but was answered 3599 seconds ago, so a clock
    // counting from the start would show 1:01:40 instead of 59:59. The last one was answered five
    // seconds in the future.
    liveRows = Json::array({live("talking", 3700, 3599, "answered"), live("ringing", 20, std::nullopt, "ringing", std::nullopt),
                            live("skewed", 10, -5, "on_hold")});
    // With neither contact nor agent, this card has to fall back to the formatted number and
    // "Unassigned".
    liveRows[1]["contact"] = nullptr;
    liveRows[0]["contact"] = {{"full_name", "Ada Lovelace"}};
    liveRows[0]["is_recorded"] = true;
    openBoard();
    ASSERT_TRUE(waitFor([&] { return cards().size() == 3; }));
    // The call on hold counts towards the three live ones, but neither as on a call nor as
    // ringing.
    EXPECT_EQ(statTexts(board()->totals()).mid(0, 2), (QStringList{"ON A CALL NOW|1|3 live total", "RINGING|1"}));

    // An answered call counts from its answer, a ringing one from its start; skew never goes negative.
    EXPECT_EQ(card("talking")->clockText(), QStringLiteral("59:59"));
    EXPECT_EQ(card("ringing")->clockText(), QStringLiteral("00:20"));
    EXPECT_EQ(card("skewed")->clockText(), QStringLiteral("00:00"));
    // One second takes the answered call from 3599 to 3600 seconds, where the hours part first
    // appears.
    clock.advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(card("talking")->clockText(), QStringLiteral("1:00:00"));
    EXPECT_EQ(card("ringing")->clockText(), QStringLiteral("00:21"));

    const QStringList ringing = labelTexts(card("ringing"));
    EXPECT_TRUE(ringing.contains(QStringLiteral("Unassigned"))) << ringing.join(u',').toStdString();
    EXPECT_TRUE(ringing.contains(QStringLiteral("(212) 555-0101")));
    EXPECT_TRUE(labelTexts(card("talking")).contains(QStringLiteral("Ada Lovelace")));
    EXPECT_TRUE(labelTexts(card("talking")).contains(QStringLiteral("Ben Agent")));
}

TEST_F(ActiveCallsTest, OnlySupervisorsCanEndACall) {
    liveRows = Json::array({live("talking", 120, 100, "answered")});
    signIn(AppRole::agent);  // let in by a backend override
    openBoard();
    ASSERT_TRUE(waitFor([&] { return cards().size() == 1; }));
    EXPECT_FALSE(card("talking")->endButton()->isVisible());
    // The board stays open: the card already on it must gain its button from the change of role
    // alone.
    signIn(AppRole::admin);
    EXPECT_TRUE(card("talking")->endButton()->isVisible());
}

// Goes through cancel, failure and success on the same card, in that order, so the last step also
// proves that a failed attempt can be repeated.
TEST_F(ActiveCallsTest, EndingACallAsksFirstAndSurvivesAFailure) {
    liveRows = Json::array({live("talking", 120, 100, "answered")});
    openBoard();
    ASSERT_TRUE(waitFor([&] { return cards().size() == 1; }));

    endCall(QStringLiteral("talking"), false);
    EXPECT_TRUE(sent(QStringLiteral("/hangup-call")).empty()) << "Cancel calls nothing";

    unreachable = {QStringLiteral("/hangup-call")};
    endCall(QStringLiteral("talking"), true);
    ASSERT_TRUE(waitFor([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts().front()->kind(), ToastKind::error);
    ASSERT_NE(card("talking"), nullptr) << "the card stays";
    EXPECT_TRUE(card("talking")->endButton()->isEnabled());
    EXPECT_FALSE(card("talking")->isBusy());

    unreachable.clear();
    // Counted before the hang-up, so that a higher number afterwards proves a new load.
    const std::size_t loads = sent(QStringLiteral("/call_logs")).size();
    // No live change is pushed here, so the card can disappear only because the successful hang-up
    // makes the board read this empty list.
    liveRows = Json::array();
    endCall(QStringLiteral("talking"), true);
    ASSERT_TRUE(waitFor([&] { return cards().isEmpty(); })) << "the list is loaded again";
    const std::vector<supabase::HttpRequest> hangups = sent(QStringLiteral("/hangup-call"));
    ASSERT_EQ(hangups.size(), 2u) << "the one that could not get through, and this one";
    // Compares the whole body, so an added or missing field fails the test too.
    EXPECT_EQ(Json::parse(hangups.back().body.toStdString()), (Json{{"call_log_id", "talking"}, {"from_live_board", true}}));
    EXPECT_GT(sent(QStringLiteral("/call_logs")).size(), loads);
}

TEST_F(ActiveCallsTest, ACallEndedAsTheBoardClosesIsReadAgainOrItsFailureReachesTheWindow) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "unreachable" : "ended");
        unreachable = fails ? QStringList{QStringLiteral("/hangup-call")} : QStringList{};
        liveRows = Json::array({live("talking", 120, 100, "answered")});
        openBoard();
        ASSERT_TRUE(waitFor([&] { return cards().size() == 1; }));
        // Whatever else shows the live calls (the board opened again) sees them read again.
        const state::ProviderSubscription details =
            container->listen(activeCallDetailsProvider, [](const state::AsyncValue<std::vector<CallLog>>&) {});
        const std::size_t loads = sent(QStringLiteral("/call_logs")).size();
        // Holding the replies keeps the hang-up in flight while the board closes.
        holdRequests();
        endCall(QStringLiteral("talking"), true);
        ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/hangup-call")).empty(); }));

        // The order matters: the reply must come only after the screen has gone, or the test would
        // merely repeat the ordinary hang-up.
        closeScreen();
        releaseRequests();
        settle();

        if (fails) {
            ASSERT_FALSE(toasts().isEmpty()) << "the failure was lost with the board";
            EXPECT_EQ(toasts().back()->kind(), ToastKind::error);
        } else {
            EXPECT_GT(sent(QStringLiteral("/call_logs")).size(), loads);
            // The successful pass runs first, so no error toast from the failing pass can be in
            // the list yet.
            EXPECT_TRUE(toasts().isEmpty());
        }
        // Otherwise the hang-up recorded in this pass would satisfy the next pass's wait before
        // its own request went out.
        transport->requests.clear();
    }
}

TEST_F(ActiveCallsTest, LiveChangesReloadAndFailuresOfferTryAgain) {
    openBoard();
    ASSERT_TRUE(waitFor([&] { return labelTexts(board()).contains(QStringLiteral("Nothing live right now")); }));
    // Changed before the push, because the push makes the board read the list again and the card
    // comes from that reading.
    liveRows = Json::array({live("new", 5, std::nullopt, "ringing")});
    pushLive({CallRow{.id = QStringLiteral("new"), .status = QStringLiteral("ringing"), .startedAt = clock.now()}
                  .toCallLog(clock.now())});
    ASSERT_TRUE(waitFor([&] { return cards().size() == 1; }));

    functionReplies[QStringLiteral("/call_logs")] = supabase::test::jsonReply(500, Json{{"message", "down"}});
    // Even a push without calls triggers a load, which now gets the 500 reply.
    pushLive({});
    ASSERT_TRUE(waitFor([&] { return labelTexts(board()).contains(QStringLiteral("Something went wrong")); }));
    EXPECT_EQ(statTexts(board()->totals()).value(1), QStringLiteral("RINGING|1")) << "the last list that loaded";
}

// A supervisor aiming at a card must hit that card: while the pointer is over the board a new call
// joins at the end and an ended call's card stays in its place, disabled; the order is brought up to
// date once the pointer leaves.
TEST_F(ActiveCallsTest, CardsHoldTheirPlacesWhileThePointerIsOverTheBoard) {
    // The server lists "b" first, and the board follows that order until the pointer enters.
    liveRows = Json::array({live("b", 20, 10, "answered"), live("a", 60, 50, "answered")});
    openBoard();
    ASSERT_TRUE(waitFor([&] { return cards().size() == 2; }));
    const auto ids = [&] {
        QStringList order;
        for (ActiveCallCard* card : cards()) {
            order << card->call().id;
        }
        return order;
    };
    ActiveCallsBoard* grid = board()->board();
    const QRect aPlace = card("a")->geometry();
    // Sent directly to the board, so the test does not depend on where the real cursor is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(grid, &enter);

    // The server now puts "c" first and no longer lists "b". The board must still show b, a, c:
    // three cards for two live calls.
    liveRows = Json::array({live("c", 1, std::nullopt, "ringing"), live("a", 60, 50, "answered")});
    pushLive({CallRow{.id = QStringLiteral("c"), .status = QStringLiteral("ringing"), .startedAt = clock.now()}.toCallLog(clock.now())});
    ASSERT_TRUE(waitFor([&] { return cards().size() == 3; }));
    EXPECT_EQ(ids(), (QStringList{"b", "a", "c"}));
    settle();
    // Still where the pointer aimed (a scroll bar coming in may narrow the board by its width).
    EXPECT_TRUE(card("a")->geometry().contains(aPlace.center())) << "moved from " << aPlace.x() << "," << aPlace.y();
    EXPECT_EQ(card("a")->geometry().top(), aPlace.top());
    EXPECT_FALSE(card("b")->isEnabled()) << "an ended call's card cannot end anything";
    EXPECT_TRUE(card("a")->isEnabled());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    // Checked without waiting: handling the leave event itself drops "b" and moves "c" to the
    // front.
    EXPECT_EQ(ids(), (QStringList{"c", "a"}));
    EXPECT_TRUE(card("c")->isEnabled());
}

// Enter in the confirmation keeps the call; only the red button ends it.
TEST_F(ActiveCallsTest, TheEndCallQuestionKeepsTheCallByDefault) {
    liveRows = Json::array({live("talking", 120, 100, "answered")});
    openBoard();
    ASSERT_TRUE(waitFor([&] { return cards().size() == 1; }));
    // Clicked here rather than through `endCall`, which would answer the dialog before its buttons
    // could be checked.
    card("talking")->endButton()->click();
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = window->findChild<ConfirmDialog*>()) != nullptr && dialog->isVisible(); }));
    EXPECT_EQ(dialog->dismissButton()->text(), QStringLiteral("Keep call"));
    EXPECT_TRUE(dialog->dismissButton()->isDefault());
    EXPECT_FALSE(dialog->actionButton()->isDefault());
    // Closing may delete the dialog; the guarded pointer then turns null, which counts as closed
    // below.
    const QPointer<ConfirmDialog> asked = dialog;
    // The key goes to the dialog, not to a button, so the default button decides what Enter does.
    QTest::keyClick(dialog, Qt::Key_Return);
    settle();
    EXPECT_FALSE(asked && asked->isVisible());
    EXPECT_TRUE(sent(QStringLiteral("/hangup-call")).empty());
}

TEST_F(ActiveCallsTest, PhoneWidthStacksTheCards) {
    liveRows = Json::array({live("a", 30, 20, "answered"), live("b", 30, 20, "answered")});
    openBoard(1280);
    ASSERT_TRUE(waitFor([&] { return cards().size() == 2; }));
    EXPECT_GT(board()->board()->columns(), 1);
    // Resizes the open board, so the columns have to be worked out again without a new load.
    resizeWindow(390, 800);
    EXPECT_EQ(board()->board()->columns(), 1);
    // Even alone in its row, a card does not stretch past its maximum width.
    EXPECT_LE(cards().front()->width(), ActiveCallCard::kMaxWidth);
}

}  // namespace
