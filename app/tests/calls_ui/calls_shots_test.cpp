/*
 * Fills the fixture's rows, opens a screen or dialog on them and writes a picture of each state it
 * can be in. The rows go in before the screen opens, because the fixture's backend answers from
 * whatever those members hold. After that a test waits until the widgets show the expected count
 * or page, and save settles the window and stores the shot. Role, window size, theme, simulated
 * latency and unreachable paths are changed between shots of one test, so a later shot inherits
 * what an earlier one left set.
 */
#include "../widgets/ui_shot.h"
#include "calls_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/ai_assistant/presentation/conversation_ai_dialog.h"
#include "features/ai_assistant/presentation/widgets/ai_analysis_body.h"
#include "features/ai_assistant/presentation/widgets/ai_review_dialog.h"
#include "features/calls/presentation/active_call_card.h"
#include "features/calls/presentation/active_calls_board.h"
#include "features/calls/presentation/active_calls_screen.h"
#include "features/calls/presentation/call_history_providers.h"
#include "features/calls/presentation/call_history_screen.h"
#include "features/calls/presentation/call_history_table.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/shell/confirm_dialog.h"

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>

using namespace zelmo;
using test::CallRow;

namespace {

// Renders the call history, the live board and the analysis dialog for people to look at. The checks
// only make sure the screens had something real to draw.
class CallsShotsTest : public test::CallsUiFixture {
protected:
    // Without a usable font the pictures would hold no readable text. EXPECT is used because
    // ASSERT returns from the function, which a constructor does not allow.
    CallsShotsTest() { EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font"; }
    // The theme belongs to the application and outlives the test, so light is put back here too,
    // in case an ASSERT leaves CallHistory while dark is applied.
    ~CallsShotsTest() override { AppTheme::light().applyTo(*qApp); }

    // Settles first, so that work still pending from the last step is in the picture. The folder
    // is a subfolder of the shots directory fixed at compile time.
    void save(QWidget* widget, const QString& folder, const QString& name) {
        settle();
        zelmo::test::saveUiShot(widget, QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QLatin1Char('/') + folder, name);
    }

    // Eight rows, one for each status listed. The statuses and names arrays are read with the same
    // index, so they must stay equally long and agree with the loop bound and with the row count
    // that CallHistory waits for.
    static Json history(const QDateTime& now) {
        Json rows = Json::array();
        const char* statuses[] = {"completed", "no_answer", "answered", "busy", "voicemail", "failed", "canceled", "rejected"};
        const char* names[] = {"Ada Lovelace", "", "Grace Hopper", "Alan Turing", "", "Edsger Dijkstra", "Barbara Liskov", ""};
        for (int n = 0; n < 8; ++n) {
            CallRow row;
            row.id = QStringLiteral("c%1").arg(n);
            row.status = QString::fromLatin1(statuses[n]);
            // Rows 0, 3 and 6 are inbound, the other five outbound.
            row.direction = n % 3 == 0 ? QStringLiteral("inbound") : QStringLiteral("outbound");
            // The last four digits are padded with zeros: row 0 gives 0100 and so +12125550100,
            // row 7 gives 149 and so +12125550149.
            row.number = QStringLiteral("+1212555%1").arg(100 + n * 7, 4, 10, QChar(u'0'));
            // Row 0 started 10 minutes before now and row 7 80 minutes before, so the rows are
            // built newest first.
            row.startedAt = now.addSecs(-600 * (n + 1));
            // Rows 0 and 2 alone were answered. Row 0, completed, gets 120 seconds of talk and a
            // duration of 130; row 2, still running, gets 240 seconds of talk and no duration.
            if (row.status == QLatin1String("completed") || row.status == QLatin1String("answered")) {
                row.answeredAt = row.startedAt.addSecs(5);
                row.talkTimeSeconds = 60 * (n + 2);
                row.durationSeconds = row.status == QLatin1String("completed") ? std::optional<qint64>(65 * (n + 2)) : std::nullopt;
            }
            // Rows 1, 4 and 7 keep contactName unset instead of holding an empty string, which
            // shows how a call without a contact is drawn.
            if (*names[n]) {
                row.contactName = QString::fromLatin1(names[n]);
            }
            row.agentName = n % 2 ? QStringLiteral("Ben Agent") : QStringLiteral("Cleo Closer");
            // The first row carries a disposition, a booking and a recording together, so one line
            // of the picture shows them all.
            if (n == 0) {
                row.disposition = QStringLiteral("Interested");
                row.bookingReference = QStringLiteral("BK-1001");
                row.recordingId = QStringLiteral("r0");
            }
            // Recorded but without a recording id, unlike row 6, whose id alone makes toJson
            // report it as recorded.
            if (n == 3) {
                row.isRecorded = true;
            }
            if (n == 6) {
                row.recordingId = QStringLiteral("r6");
            }
            rows.push_back(row.toJson());
        }
        return rows;
    }

    // Six calls in progress, timed from the fixture's clock so that their ages are the same on
    // each run. The count must match the number of cards ActiveCallsBoard waits for.
    Json liveBoard() const {
        Json rows = Json::array();
        const char* statuses[] = {"answered", "ringing", "initiating", "on_hold", "transferring", "answered"};
        for (int n = 0; n < 6; ++n) {
            CallRow row;
            row.id = QStringLiteral("l%1").arg(n);
            row.status = QString::fromLatin1(statuses[n]);
            row.direction = n % 2 ? QStringLiteral("outbound") : QStringLiteral("inbound");
            row.number = QStringLiteral("+1212555%1").arg(200 + n * 11, 4, 10, QChar(u'0'));
            // The first three calls are 25, 50 and 75 seconds old; the last three are 1640, 2050
            // and 2460 seconds old, so short and long timers appear side by side.
            row.startedAt = clock.now().addSecs(n < 3 ? -25 * (n + 1) : -410 * (n + 1));
            // A call that is still ringing or initiating has no answer time; the other four were
            // answered 8 seconds after they started.
            if (row.status != QLatin1String("ringing") && row.status != QLatin1String("initiating")) {
                row.answeredAt = row.startedAt.addSecs(8);
            }
            // Row 2 has no contact and row 5 no agent, so both gaps appear on the board. The
            // explicit optional gives the two branches of the conditional a common type.
            row.contactName = n == 2 ? std::nullopt : std::optional(QStringLiteral("Customer %1").arg(n + 1));
            row.agentName = n == 5 ? std::nullopt : std::optional(QStringLiteral("Agent %1").arg(n + 1));
            row.isRecorded = n < 2;
            rows.push_back(row.toJson());
        }
        return rows;
    }
};

TEST_F(CallsShotsTest, CallHistory) {
    // Set before the first open, since the request made by the screen is answered from this
    // member. The fixture has already signed in a super admin, which is the role of the first
    // shot.
    historyRows = history(clock.now());
    // Looks the screen up again on each poll, because open puts up a new one. The cast is
    // unchecked, so call this only while the history screen is shown.
    const auto loaded = [&] {
        return waitFor([&] { return static_cast<CallHistoryScreen*>(shownScreen())->table()->table()->model()->rowCount() == 8; });
    };
    open<CallHistoryScreen>(1440, 820);
    ASSERT_TRUE(loaded());
    save(window.get(), QStringLiteral("calls"), QStringLiteral("history_super_admin"));

    // The role stays agent for the phone, dark and loading shots that follow.
    signIn(AppRole::agent);
    open<CallHistoryScreen>(1280, 820);
    ASSERT_TRUE(loaded());
    save(window.get(), QStringLiteral("calls"), QStringLiteral("history_agent"));

    open<CallHistoryScreen>(390, 844);
    ASSERT_TRUE(loaded());
    save(window.get(), QStringLiteral("calls"), QStringLiteral("history_phone"));

    AppTheme::dark().applyTo(*qApp);
    open<CallHistoryScreen>(1280, 820);
    ASSERT_TRUE(loaded());
    save(window.get(), QStringLiteral("calls"), QStringLiteral("history_dark"));
    AppTheme::light().applyTo(*qApp);
    open<CallHistoryScreen>(1280, 820);

    // A changed filter loads afresh (the placeholder); a refresh keeps what is shown until it ends.
    transport->clock = &clock;
    // Latency runs on the test clock, so the reply to the search below stays out until the clock
    // is advanced, which leaves time to draw the loading state.
    transport->latency = std::chrono::seconds(5);
    container->notifier(historySearchProvider).set(QStringLiteral("212"));
    settle();
    save(window.get(), QStringLiteral("calls"), QStringLiteral("history_loading"));
    historyRows = Json::array();
    clock.advance(std::chrono::seconds(5));
    // Back to no latency, or later requests would wait for a clock that nobody moves.
    transport->latency = std::chrono::milliseconds(0);
    ASSERT_TRUE(waitFor([&] {
        return static_cast<CallHistoryScreen*>(shownScreen())->table()->table()->page() == DataTable::Page::empty;
    }));
    save(window.get(), QStringLiteral("calls"), QStringLiteral("history_empty"));

    // Only a list that never loaded shows its failure: another user signs in.
    unreachable = {QStringLiteral("/call_logs")};
    // The path is made unreachable before this sign-in, because the new user's first load has to
    // be the one that fails.
    signIn(AppRole::agent, QStringLiteral("u-other"));
    ASSERT_TRUE(waitFor([&] {
        return static_cast<CallHistoryScreen*>(shownScreen())->table()->table()->page() == DataTable::Page::error;
    }));
    save(window.get(), QStringLiteral("calls"), QStringLiteral("history_error"));
}

TEST_F(CallsShotsTest, ActiveCallsBoard) {
    liveRows = liveBoard();
    // Answers the call_logs query that asks for no contact. Two completed calls with 300 and 125
    // seconds give 425 seconds of talk, next to one unanswered call.
    todayRows = Json::array({{{"id", "t1"}, {"status", "completed"}, {"talk_time_seconds", 300}},
                             {{"id", "t2"}, {"status", "no_answer"}, {"talk_time_seconds", 0}},
                             {{"id", "t3"}, {"status", "completed"}, {"talk_time_seconds", 125}}});
    signIn(AppRole::admin);
    open<ActiveCallsScreen>(1440, 900);
    ASSERT_TRUE(waitFor([&] { return static_cast<ActiveCallsScreen*>(shownScreen())->board()->cards().size() == 6; }));
    save(window.get(), QStringLiteral("calls"), QStringLiteral("board_admin"));

    static_cast<ActiveCallsScreen*>(shownScreen())->board()->cards().front()->endButton()->click();
    // Filled inside the wait: findChild returns null until the dialog exists, and the pointer is
    // captured by reference so that it can be used afterwards.
    ConfirmDialog* confirm = nullptr;
    ASSERT_TRUE(waitFor([&] { return (confirm = window->findChild<ConfirmDialog*>()) != nullptr; }));
    save(confirm, QStringLiteral("calls"), QStringLiteral("board_end_call_confirmation"));
    // Turned down, because the shot needs just the question; settling lets the dialog go before
    // the next screen opens.
    confirm->reject();
    settle();

    signIn(AppRole::agent);
    open<ActiveCallsScreen>(1280, 900);
    // No card count is awaited for the agent: save settles and draws what this role is shown.
    save(window.get(), QStringLiteral("calls"), QStringLiteral("board_agent_by_override"));

    open<ActiveCallsScreen>(390, 844);
    save(window.get(), QStringLiteral("calls"), QStringLiteral("board_phone"));

    // Emptied before the push, because the reload it sets off reads liveRows. The pushed call
    // "gone" is not among the rows the backend returns.
    liveRows = Json::array();
    CallRow ended;
    ended.id = QStringLiteral("gone");
    pushLive({ended.toCallLog(clock.now())});  // the feed's news is only the cue to load again
    ASSERT_TRUE(waitFor([&] { return static_cast<ActiveCallsScreen*>(shownScreen())->board()->cards().isEmpty(); }));
    resizeWindow(1280, 800);
    save(window.get(), QStringLiteral("calls"), QStringLiteral("board_empty"));
}

TEST_F(CallsShotsTest, AnalysisDialog) {
    resizeWindow(1280, 900);
    // Opens the dialog on the given rows and returns it still open. EXPECT stands in for ASSERT
    // because the lambda returns a value, so after a timeout the picture is still attempted and
    // the pointer may be null.
    const auto shoot = [&](const Json& rows, const QString& name) {
        analysisRows = rows;
        ConversationAiDialog::show(window.get(), *container, QStringLiteral("c0"), QStringLiteral("Ada Lovelace"));
        ConversationAiDialog* dialog = nullptr;
        EXPECT_TRUE(waitFor([&] {
            return (dialog = window->findChild<ConversationAiDialog*>()) && dialog->view() != ConversationAiDialog::View::loading;
        }));
        save(dialog, QStringLiteral("ai"), name);
        return dialog;
    };
    // Has to run between two shoots, or findChild could return the earlier dialog instead of the
    // new one.
    const auto done = [&](ConversationAiDialog* dialog) {
        dialog->reject();
        settle();  // the dialog goes once closed
    };
    done(shoot(Json::array(), QStringLiteral("not_processed")));
    done(shoot(Json::array({{{"id", "a1"}, {"processing_status", "analyzing"}}}), QStringLiteral("processing")));
    done(shoot(Json::array({{{"id", "a1"}, {"processing_status", "failed"},
                             {"last_error", "Automatic analysis is not available on this server."}}}),
               QStringLiteral("unavailable")));
    // The fixture throws a network error for this path before it looks at the rows, so the empty
    // array passed next plays no part.
    unreachable = {QStringLiteral("/conversation_ai_analysis")};
    done(shoot(Json::array(), QStringLiteral("fetch_failed")));
    // Cleared again, or the results below could not be read either.
    unreachable.clear();

    // Fills in the optional parts as well, such as intent, callback, topics and action items. The
    // second item has neither priority nor due time, so both forms of an item are drawn.
    const Json results = {
        {"id", "a1"},
        {"processing_status", "completed"},
        {"review_status", "pending"},
        {"summary", "The caller asked to move Friday's cleaning to next Tuesday morning and confirmed the address."},
        {"outcome", "Rescheduled"},
        {"disposition", "Follow-up"},
        {"primary_intent", "Reschedule an appointment"},
        {"sentiment", "positive"},
        {"priority", "high"},
        {"callback_required", true},
        {"callback_at", "2026-03-06T15:00:00Z"},
        {"callback_reason", "Confirm the new time with the crew."},
        {"next_best_action", "Send the updated booking confirmation by SMS."},
        {"transcript", "Agent: Thanks for calling, how can I help?\nCaller: I need to move my Friday appointment..."},
        {"detected_language", "en"},
        {"conversation_topics", Json::array({{{"topic", "Scheduling"}}, {{"topic", "Address"}}})},
        {"conversation_action_items",
         Json::array({{{"id", "i1"}, {"description", "Send confirmation"}, {"priority", "high"},
                       {"due_at", "2026-03-05T18:00:00Z"}},
                      {{"id", "i2"}, {"description", "Update the crew schedule"}}})}};
    ConversationAiDialog* dialog = shoot(Json::array({results}), QStringLiteral("results"));
    // Gives null if the dialog shows another view than the results, which the assertion catches
    // before the edit button is used.
    auto* body = qobject_cast<AiAnalysisBody*>(dialog->content());
    ASSERT_NE(body, nullptr);
    body->editButton()->click();
    AiReviewDialog* review = nullptr;
    // Waits for visibility as well, since the review dialog can exist as a child before it is on
    // screen.
    ASSERT_TRUE(waitFor([&] { return (review = window->findChild<AiReviewDialog*>()) && review->isVisible(); }));
    save(review, QStringLiteral("ai"), QStringLiteral("review"));
    // The review goes first, then the dialog it was opened from.
    review->cancelButton()->click();
    done(dialog);
}

}  // namespace
