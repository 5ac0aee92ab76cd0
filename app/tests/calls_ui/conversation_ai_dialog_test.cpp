/*
 * Drives the analysis dialog of one call through its views and checks what it shows, sends and
 * survives. A test sets analysisRows, opens the dialog and waits for it to leave the loading view,
 * then presses buttons and inspects the new content or the recorded requests. The fixture never
 * applies an update to its rows, so a test puts the expected new row in place before the click
 * that leads to a fresh read. Time passes on the test clock, and held requests let a test act
 * while a reply is still out.
 */
#include "calls_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/ai_assistant/application/ai_assistant_providers.h"
#include "features/ai_assistant/presentation/conversation_ai_dialog.h"
#include "features/ai_assistant/presentation/widgets/ai_analysis_body.h"
#include "features/ai_assistant/presentation/widgets/ai_not_processed.h"
#include "features/ai_assistant/presentation/widgets/ai_review_dialog.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace zelmo;

namespace {

using View = ConversationAiDialog::View;

const QString kCall = QStringLiteral("2b5c1a8e-5a9f-4a57-9d3c-111111111111");

// A completed analysis that leaves out the caller's intent and the callback fields. Each call
// returns a fresh value, so tests may alter their copy.
Json finished() {
    return {{"id", "a1"},
            {"processing_status", "completed"},
            {"review_status", "pending"},
            {"summary", "Caller wants to move the appointment."},
            {"outcome", "Rescheduled"},
            {"disposition", "Follow-up"},
            {"sentiment", "positive"},
            {"priority", "high"},
            {"transcript", "Hello..."},
            {"detected_language", "en"},
            {"conversation_topics", Json::array({{{"topic", "Scheduling"}}})},
            {"conversation_action_items",
             Json::array({{{"id", "i1"}, {"description", "Send confirmation"}, {"priority", "high"}}})}};
}

class ConversationAiDialogTest : public test::CallsUiFixture {
protected:
    ConversationAiDialogTest() { resizeWindow(1280, 900); }
    // Removes a dialog that a failed assertion left open, while the window and container of the
    // base class still exist. If the dialog has already gone, the pointer is null and the delete
    // does nothing.
    ~ConversationAiDialogTest() override {
        delete dialog.data();
        settle();
    }

    // Does not report a timeout: the dialog may then be null or still loading, so callers check
    // the pointer or the view. A previous dialog must have gone, or findChild may return that one.
    ConversationAiDialog* openDialog() {
        ConversationAiDialog::show(window.get(), *container, kCall, QStringLiteral("Ada Lovelace"));
        waitFor([&] { return (dialog = window->findChild<ConversationAiDialog*>()) && dialog->view() != View::loading; });
        return dialog;
    }
    // This and the helpers below use the dialog without a null check, so they need it to be open.
    View view() const { return dialog->view(); }
    QStringList texts() const { return labelTexts(dialog->content()); }
    // Null when the dialog currently shows another kind of content, which makes it a test of the
    // view too.
    template <class T>
    T* content() const { return qobject_cast<T*>(dialog->content()); }
    // Matches the whole text and returns null if there is no such button, so check the result
    // before clicking. Buttons outside the content widget are not searched.
    QPushButton* button(const QString& text) const {
        for (QPushButton* candidate : dialog->content()->findChildren<QPushButton*>()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        return nullptr;
    }
    // Labels come in the order findChildren visits the pills; ResultsShowWhatWasFound compares
    // that order.
    QStringList chips() const {
        QStringList labels;
        for (const AppPill* pill : dialog->content()->findChildren<AppPill*>()) {
            labels.append(pill->label());
        }
        return labels;
    }
    // Filters on PATCH because reads of the analysis go to the same path.
    std::vector<supabase::HttpRequest> updates() const {
        return sent(QStringLiteral("/conversation_ai_analysis"), "PATCH");
    }

    // Turns null by itself when the dialog is destroyed, which is how the tests tell a deleted
    // dialog from a merely hidden one.
    QPointer<ConversationAiDialog> dialog;
};

TEST_F(ConversationAiDialogTest, EachStateOfTheAnalysis) {
    // Two rows test the parsing: one without processing_status counts as queued, and one whose
    // summary is a number ends in the failed view with a general message instead of breaking the
    // dialog.
    const struct {
        const char* name;
        Json rows;
        View view;
        QString text;
        QString button;
    } cases[] = {
        {"none yet", Json::array(), View::notProcessed,
         QStringLiteral("No AI analysis has been generated for this recorded call."), QStringLiteral("Generate AI analysis")},
        {"state missing", Json::array({{{"id", "a1"}}}), View::processing, QStringLiteral("AI queued..."),
         QStringLiteral("Refresh")},
        {"transcribing", Json::array({{{"id", "a1"}, {"processing_status", "transcribing"}}}), View::processing,
         QStringLiteral("AI transcribing..."), QStringLiteral("Refresh")},
        {"failed without reason", Json::array({{{"id", "a1"}, {"processing_status", "failed"}}}), View::unavailable,
         QStringLiteral("The recording and call history remain available."), QStringLiteral("Retry")},
        {"failed with reason",
         Json::array({{{"id", "a1"}, {"processing_status", "failed"},
                       {"last_error", "Automatic analysis is not available on this server."}}}),
         View::unavailable, QStringLiteral("Automatic analysis is not available on this server."), QStringLiteral("Retry")},
        {"malformed row", Json::array({{{"id", "a1"}, {"summary", 5}}}), View::failed,
         QStringLiteral("Something went wrong. Please try again."), QStringLiteral("Try again")},
    };
    // Each round closes its dialog and checks that it was destroyed, so that the next openDialog
    // cannot pick up the old one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        analysisRows = c.rows;
        openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(view(), c.view);
        EXPECT_TRUE(texts().contains(c.text)) << texts().join(u'|').toStdString();
        EXPECT_NE(button(c.button), nullptr);
        dialog->reject();
        settle();  // the dialog goes once closed
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(ConversationAiDialogTest, AnUnavailableAnalysisClosesWithClose) {
    analysisRows = Json::array({{{"id", "a1"}, {"processing_status", "failed"}}});
    openDialog();
    ASSERT_EQ(view(), View::unavailable);
    // Checked before the click because button() returns null when the text is not found.
    ASSERT_NE(button(QStringLiteral("Close")), nullptr);
    button(QStringLiteral("Close"))->click();
    settle();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ConversationAiDialogTest, GenerateWaitsThenShowsProgressOrWhyNot) {
    // The fixture starts with no analysis rows, which is what leads to this view.
    openDialog();
    ASSERT_EQ(view(), View::notProcessed);
    EXPECT_TRUE(texts().contains(QStringLiteral("Ada Lovelace")));

    // The refusal arrives with status 200 and an error field, so the reason has to be taken from
    // the body, not from the status.
    functionReplies[QStringLiteral("/process-conversation-ai")] =
        supabase::test::jsonReply(200, Json{{"error", "This call has no recording yet."}});
    transport->clock = &clock;
    // Holds the reply until the clock moves 500 milliseconds, so the busy button can be checked in
    // between.
    transport->latency = std::chrono::milliseconds(500);
    AiNotProcessed* notProcessed = content<AiNotProcessed>();
    notProcessed->generateButton()->click();
    settle();
    // The button is disabled as well as relabelled, so a second click cannot send the request
    // twice.
    EXPECT_EQ(notProcessed->generateButton()->text(), QStringLiteral("Processing..."));
    EXPECT_FALSE(notProcessed->generateButton()->isEnabled());
    clock.advance(std::chrono::milliseconds(500));
    // The same widget is used before and after the refusal, so the view must not be rebuilt when
    // generating fails.
    ASSERT_TRUE(waitFor([&] { return !notProcessed->isBusy(); }));
    EXPECT_TRUE(notProcessed->generateButton()->isEnabled());
    EXPECT_TRUE(texts().contains(QStringLiteral("This call has no recording yet.")));

    // Replies come at once again, otherwise the second attempt would wait for the clock.
    transport->latency = std::chrono::milliseconds(0);
    functionReplies[QStringLiteral("/process-conversation-ai")] =
        supabase::test::jsonReply(200, Json{{"id", "a1"}, {"processing_status", "queued"}});
    // The row is queued as well as the function's reply, so a fresh read of the table agrees with
    // what the function returned.
    analysisRows = Json::array({{{"id", "a1"}, {"processing_status", "queued"}}});
    notProcessed->generateButton()->click();
    ASSERT_TRUE(waitFor([&] { return view() == View::processing; }));
    // back() picks the second of the two requests. The comparison covers the whole body, so an
    // extra field would fail it.
    EXPECT_EQ(Json::parse(sent(QStringLiteral("/process-conversation-ai")).back().body.toStdString()),
              (Json{{"call_id", kCall.toStdString()}}));
}

TEST_F(ConversationAiDialogTest, ResultsShowWhatWasFound) {
    // Empties the summary and language and asks for a callback without time or reason. The summary
    // and the callback each show "Not detected.", which makes the count of 2 below, while the
    // empty language adds no chip.
    Json row = finished();
    row["summary"] = "";
    row["callback_required"] = true;
    row["detected_language"] = "";
    analysisRows = Json::array({row});
    openDialog();
    ASSERT_EQ(view(), View::results);
    // The priority "high" becomes the chip "high priority", and the topic comes last.
    EXPECT_EQ(chips(), (QStringList{"Rescheduled", "Follow-up", "positive", "high priority", "Callback required", "Scheduling"}));
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains(QStringLiteral("Zelmo AI Assistant - Ada Lovelace")));
    EXPECT_EQ(shown.count(QStringLiteral("Not detected.")), 2) << "empty summary, callback with neither time nor reason";
    EXPECT_TRUE(shown.contains(QStringLiteral("Callback")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Transcript")));
    // finished() has no intent, so its heading must be left out and not shown empty.
    EXPECT_FALSE(shown.contains(QStringLiteral("Customer intent")));
    EXPECT_TRUE(shown.contains(QStringLiteral("high"))) << "the action item's priority";

    // The clipboard starts with known text, so the empty text found afterwards must come from the
    // copy button.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    content<AiAnalysisBody>()->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(ConversationAiDialogTest, MarkReviewedThenCorrect) {
    analysisRows = Json::array({finished()});
    openDialog();
    ASSERT_EQ(view(), View::results);
    QPushButton* review = content<AiAnalysisBody>()->reviewButton();
    EXPECT_EQ(review->text(), QStringLiteral("Mark reviewed"));
    Json reviewed = finished();
    reviewed["review_status"] = "reviewed";
    // Swapped before the click: the update itself changes nothing in the fixture, and the read
    // that follows has to find the reviewed row.
    analysisRows = Json::array({reviewed});
    review->click();
    // Fetches the body again on each poll and does not reuse the earlier button, because the new
    // analysis may replace the widgets. The first operand covers a moment with other content.
    ASSERT_TRUE(waitFor([&] { return content<AiAnalysisBody>() && content<AiAnalysisBody>()->reviewButton()->text() == "Reviewed"; }));
    EXPECT_FALSE(content<AiAnalysisBody>()->reviewButton()->isEnabled());
    // One click must write once, and the body must carry the new review status.
    ASSERT_EQ(updates().size(), 1u);
    EXPECT_EQ(Json::parse(updates().back().body.toStdString())["review_status"], "reviewed");
    EXPECT_TRUE(content<AiAnalysisBody>()->editButton()->isEnabled());
}

// "Mark reviewed" and "Retry" say why when the server refuses them; the dialog stays as it was.
TEST_F(ConversationAiDialogTest, ARefusedMarkReviewedSaysSo) {
    analysisRows = Json::array({finished()});
    openDialog();
    // Set after the dialog has loaded, because a canned reply for this path also answers reads;
    // set earlier, the analysis itself would be refused.
    functionReplies[QStringLiteral("/conversation_ai_analysis")] =
        supabase::test::jsonReply(403, Json{{"message", "permission denied"}, {"code", "42501"}});
    content<AiAnalysisBody>()->reviewButton()->click();
    ASSERT_TRUE(waitFor([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts().front()->kind(), ToastKind::error);
    // The label must not claim a review that the server turned down.
    EXPECT_EQ(content<AiAnalysisBody>()->reviewButton()->text(), QStringLiteral("Mark reviewed"));
}

// Once the dialog has gone, "Mark reviewed" still reads the analysis again, and a refusal reaches the window.
TEST_F(ConversationAiDialogTest, AMarkReviewedWhoseDialogHasGoneReadsAgainOrTellsTheWindow) {
    // The accepted round runs first because it expects no toast at all; the refused round leaves
    // one behind.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "marked");
        // Drops the refusal of an earlier round, which would also answer the read that opens the
        // dialog.
        functionReplies.clear();
        analysisRows = Json::array({finished()});
        openDialog();
        ASSERT_NE(content<AiAnalysisBody>(), nullptr);
        // What else shows the analysis (the call's row) sees it read again.
        const state::ProviderSubscription analysis =
            container->listen(callAiAnalysisProvider(kCall), [](const state::AsyncValue<std::optional<ConversationAi>>&) {});
        if (refused) {
            functionReplies[QStringLiteral("/conversation_ai_analysis")] =
                supabase::test::jsonReply(403, Json{{"message", "permission denied"}, {"code", "42501"}});
        }
        // Counted before the click, so the later comparison sees only reads caused by the review.
        const size_t reads = sent(QStringLiteral("/conversation_ai_analysis"), "GET").size();
        // Held before the click, so the update is recorded but its answer stays out until the
        // dialog is gone.
        holdRequests();
        content<AiAnalysisBody>()->reviewButton()->click();
        ASSERT_TRUE(waitFor([&] { return !updates().empty(); }));

        // Deleted directly, not rejected, so that it is destroyed before the answer is released.
        delete dialog.data();
        releaseRequests();
        settle();

        if (refused) {
            ASSERT_FALSE(toasts().isEmpty()) << "the failure was lost with the dialog";
            EXPECT_EQ(toasts().back()->kind(), ToastKind::error);
        } else {
            // The subscription above keeps the analysis in use without the dialog, and the read
            // has to come although nothing of the dialog is left to ask for it.
            EXPECT_GT(sent(QStringLiteral("/conversation_ai_analysis"), "GET").size(), reads);
            EXPECT_TRUE(toasts().isEmpty());
        }
        // Clears the record, otherwise updates() would already hold the first round's PATCH and
        // the next wait would end before the new one was sent.
        transport->requests.clear();
    }
}

TEST_F(ConversationAiDialogTest, ARefusedRetrySaysSo) {
    analysisRows = Json::array({{{"id", "a1"}, {"processing_status", "failed"}}});
    openDialog();
    ASSERT_EQ(view(), View::unavailable);
    functionReplies[QStringLiteral("/process-conversation-ai")] =
        supabase::test::jsonReply(500, Json{{"error", "boom"}, {"code", "internal"}});
    // The server answers 500, so the view has to stay on Retry and the reason has to come as a
    // toast.
    button(QStringLiteral("Retry"))->click();
    ASSERT_TRUE(waitFor([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts().front()->kind(), ToastKind::error);
    EXPECT_EQ(view(), View::unavailable);
}

// Each action of the dialog re-reads the analysis of its call once it is done, and the call's id stays
// whole whatever happens to the dialog meanwhile: a call id read from the backend (never a literal) is
// shared with the dialog, so an extra release of it frees it under the dialog's feet.
TEST_F(ConversationAiDialogTest, RetryThenCloseKeepsTheCallIdWhole) {
    // Makes a string with its own counted heap data. The data of a QStringLiteral is static and
    // not counted, so a surplus release would go unnoticed with kCall itself.
    const QString call = QString::fromLatin1(kCall.toLatin1());
    analysisRows = Json::array({{{"id", "a1"}, {"processing_status", "failed"}}});
    ConversationAiDialog::show(window.get(), *container, call, QStringLiteral("Ada Lovelace"));
    ASSERT_TRUE(waitFor([&] { return (dialog = window->findChild<ConversationAiDialog*>()) && view() == View::unavailable; }));
    // Set before Retry, whose fresh read must find the analysis under way.
    analysisRows = Json::array({{{"id", "a1"}, {"processing_status", "queued"}}});
    button(QStringLiteral("Retry"))->click();
    ASSERT_TRUE(waitFor([&] { return view() == View::processing; }));
    dialog->reject();
    settle();
    ASSERT_TRUE(dialog.isNull());
    EXPECT_EQ(Json::parse(sent(QStringLiteral("/process-conversation-ai")).back().body.toStdString()),
              (Json{{"call_id", kCall.toStdString()}}));
    // Read after the dialog has been destroyed, when its share of the string has been given up and
    // this one must still be intact.
    EXPECT_EQ(call, kCall);
}

// An analysis in progress is read again every few seconds until it ends, also after a Retry, and then
// no more.
TEST_F(ConversationAiDialogTest, RetryFollowsTheAnalysisToItsEnd) {
    analysisRows = Json::array({{{"id", "a1"}, {"processing_status", "failed"}}});
    openDialog();
    ASSERT_EQ(view(), View::unavailable);
    // The next read finds a queued analysis, which moves the dialog to the view that keeps
    // following it.
    analysisRows = Json::array({{{"id", "a1"}, {"processing_status", "queued"}}});
    button(QStringLiteral("Retry"))->click();
    ASSERT_TRUE(waitFor([&] { return view() == View::processing; }));
    EXPECT_TRUE(texts().contains(QStringLiteral("AI queued...")));

    analysisRows = Json::array({{{"id", "a1"}, {"processing_status", "transcribing"}}});
    // The interval runs on the test clock, so one step brings the next read without real waiting.
    // The row is changed first, so that read finds the new state.
    clock.advance(ConversationAiDialog::kFollowInterval);
    ASSERT_TRUE(waitFor([&] { return texts().contains(QStringLiteral("AI transcribing...")); }));
    analysisRows = Json::array({finished()});
    clock.advance(ConversationAiDialog::kFollowInterval);
    ASSERT_TRUE(waitFor([&] { return view() == View::results; }));
    // The count is taken once the results are shown; three more intervals must leave it as it is.
    const size_t reads = sent(QStringLiteral("/conversation_ai_analysis"), "GET").size();
    clock.advance(3 * ConversationAiDialog::kFollowInterval);
    settle();
    EXPECT_EQ(sent(QStringLiteral("/conversation_ai_analysis"), "GET").size(), reads);
}

// The small states show all they hold, their buttons too, inside the window at the sizes it is used at,
// also when the analysis arrives after the dialog has opened (measured around its spinner).
TEST_F(ConversationAiDialogTest, EachSmallStateShowsWholeInsideTheWindow) {
    FitToWindow::install();  // as the application's shell does
    // The sentence four times over, long enough to wrap onto several lines and press the buttons
    // towards the edge.
    const Json reason = QStringLiteral("The recording could not be transcribed because its audio was cut short. ")
                            .repeated(4)
                            .toStdString();
    const struct {
        const char* name;
        Json rows;
    } states[] = {
        {"unavailable", Json::array({{{"id", "a1"}, {"processing_status", "failed"}, {"last_error", reason}}})},
        {"in progress", Json::array({{{"id", "a1"}, {"processing_status", "queued"}}})},
        {"none yet", Json::array()},
    };
    // Each state is tried at both sizes, and the trace names the state and the width when a check
    // fails.
    for (const QSize size : {QSize(1024, 700), QSize(1280, 720)}) {
        resizeWindow(size.width(), size.height());
        for (const auto& state : states) {
            SCOPED_TRACE(std::string(state.name) + " at " + std::to_string(size.width()));
            analysisRows = state.rows;
            // Held before the dialog opens, so it is laid out around the spinner first and has to
            // grow when the analysis arrives.
            holdRequests();
            ConversationAiDialog::show(window.get(), *container, kCall, QStringLiteral("Ada Lovelace"));
            // Waits for visibility, not for the view, which stays on loading while the request is
            // held.
            ASSERT_TRUE(waitFor([&] { return (dialog = window->findChild<ConversationAiDialog*>()) && dialog->isVisible(); }));
            settle();
            releaseRequests();
            ASSERT_TRUE(waitFor([&] { return view() != View::loading; }));
            settle();
            // Both rectangles are in global coordinates, because the dialog and the window each
            // count from their own corner.
            const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
            EXPECT_TRUE(area.contains(QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size())));
            const QList<QPushButton*> buttons = dialog->content()->findChildren<QPushButton*>();
            EXPECT_FALSE(buttons.isEmpty());
            for (const QPushButton* shown : buttons) {
                // The visible region leaves out what is clipped or covered, so its bounds equal
                // the button's rectangle only if no edge is cut off.
                EXPECT_EQ(shown->visibleRegion().boundingRect(), shown->rect()) << shown->text().toStdString();
            }
            dialog->reject();
            settle();
        }
    }
}

// The review dialog closes only on a save that worked: a refused one keeps every correction as
// typed and says why.
TEST_F(ConversationAiDialogTest, AFailedSaveKeepsTheCorrections) {
    analysisRows = Json::array({finished()});
    openDialog();
    content<AiAnalysisBody>()->editButton()->click();
    AiReviewDialog* edit = nullptr;
    // The corrections are typed only after the dialog is up and holds the current values, as the
    // next check confirms.
    ASSERT_TRUE(waitFor([&] { return (edit = window->findChild<AiReviewDialog*>()) && edit->isVisible(); }));
    EXPECT_EQ(edit->summary()->toPlainText(), QStringLiteral("Caller wants to move the appointment."));
    edit->summary()->setPlainText(QStringLiteral("Moved to Friday."));
    // An emptied field is a correction too: it has to survive the refusal and later be sent as an
    // empty string, not left out.
    edit->priority()->setText(QString());

    // The refusal is set after the analysis has loaded, since it would answer that read as well.
    functionReplies[QStringLiteral("/conversation_ai_analysis")] =
        supabase::test::jsonReply(403, Json{{"message", "permission denied"}, {"code", "42501"}});
    edit->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts().front()->kind(), ToastKind::error);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->summary()->toPlainText(), QStringLiteral("Moved to Friday."));
    EXPECT_EQ(edit->priority()->text(), QString());

    // With the canned reply gone, the update gets an empty object and reads return analysisRows
    // again.
    functionReplies.clear();
    // Built by hand as the row a server would hold after the save, because the fixture does not
    // store what is written.
    Json corrected = finished();
    corrected["review_status"] = "corrected";
    corrected["summary"] = "Moved to Friday.";
    corrected["priority"] = "";
    analysisRows = Json::array({corrected});
    edit->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !edit->isVisible(); }));
    // A second wait, since the review dialog may close before the fresh analysis has reached the
    // dialog beneath.
    ASSERT_TRUE(waitFor([&] { return texts().contains(QStringLiteral("Moved to Friday.")); }));
    // A chip made from an empty priority would read " priority", just as "high" gives "high
    // priority". The joined check also rules out other labels with the word.
    EXPECT_FALSE(chips().contains(QStringLiteral(" priority"))) << "no priority chip";
    EXPECT_FALSE(chips().join(u',').contains(QStringLiteral("priority")));
    // "corrected" does not count as reviewed, so the button keeps its label and stays usable.
    EXPECT_EQ(content<AiAnalysisBody>()->reviewButton()->text(), QStringLiteral("Mark reviewed"));
    EXPECT_TRUE(content<AiAnalysisBody>()->reviewButton()->isEnabled());
    // back() is the PATCH of the second save; the refused one was recorded before it.
    const Json written = Json::parse(updates().back().body.toStdString());
    EXPECT_EQ(written["summary"], "Moved to Friday.");
    EXPECT_EQ(written["priority"], "");
    EXPECT_EQ(written["review_status"], "corrected");
}

}  // namespace
