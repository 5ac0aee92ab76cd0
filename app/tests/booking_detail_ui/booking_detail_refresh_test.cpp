/*
 * Drives an open booking detail panel through stage moves, feed values, prompts, editing and
 * history, and checks what it sends and shows afterwards. Each test stores a row and opens the
 * panel with openPanel, then clicks the panel's own buttons or adds to `feed`, and calls
 * settleLoads before it looks at requests, toasts or labels. The fixture's `bookings`, `history`
 * and `failing` act as the backend: a change to them reaches the panel only through a later read,
 * so they must be set before the step that triggers that read. Recorded requests pile up within a
 * test, so counts are totals or are compared with an earlier count.
 */
#include "booking_detail_fixture.h"

#include "features/booking/presentation/booking_detail_history.h"
#include "features/booking/presentation/booking_detail_panel.h"
#include "features/booking/presentation/booking_form_dialog.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/reason_dialog.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>

namespace zelmo::test {
namespace {

class BookingDetailRefreshTest : public BookingDetailFixture {
protected:
    // The admin is the default user. A test about the owning agent signs in again before it opens
    // its panel.
    BookingDetailRefreshTest() { signIn(AppRole::admin); }

    static QPushButton* action(const BookingDetailPanel* panel, const QString& label) {
        // The match is on the exact button text, and a label that is not offered gives nullptr.
        // Callers click the result directly, so the label must belong to the stage and role the
        // panel is showing.
        for (QPushButton* button : panel->actionButtons()) {
            if (button->text() == label) {
                return button;
            }
        }
        return nullptr;
    }

    // Answers the reason dialog that `press` opens with `text`, or cancels it.
    void answerPrompt(const std::function<void()>& press, const std::optional<QString>& text,
                      const QString& expectedTitle) {
        // `press` looks its button up when it runs, so a pointer from before a redraw is not
        // clicked.
        press();
        settleLoads();
        ReasonDialog* dialog = topDialog<ReasonDialog>();
        // An ASSERT leaves this helper only, and the calling test goes on. The checks after each
        // call therefore have to hold on their own.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), expectedTitle);
        // No text and blank text are different cases: nullopt presses the dismiss button, while a
        // blank text is submitted and has to be refused by the dialog.
        if (!text) {
            dialog->dismissButton()->click();
        } else {
            dialog->field()->setPlainText(*text);
            dialog->actionButton()->click();
            // The refused dialog is dismissed here because topDialog returns the first visible
            // match. A dialog left open would be taken for the one the next prompt opens.
            if (text->trimmed().isEmpty()) {
                EXPECT_TRUE(dialog->isVisible()) << "a blank reason keeps the dialog open";
                dialog->dismissButton()->click();
            }
        }
        settleLoads();
    }
};

TEST_F(BookingDetailRefreshTest, ReReadsTheBookingByIdAndKeepsItsCopyWhenNothingComesBack) {
    // The row belongs to another agent, so the signed-in admin acts on a booking that is not their
    // own.
    BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::pending, false, QStringLiteral("agent-x")));
    // Another client's booking mentions this reference; a search by reference would find it first.
    Json other = bookingRow(BookingStatus::pending, false, QStringLiteral("agent-y"));
    other["id"] = "b2000000-0000-4000-8000-000000000002";
    other["name"] = "Client of BK-2026-00184";
    bookings[QStringLiteral("b2000000-0000-4000-8000-000000000002")] = other;

    panel->moveMenu()->actions().at(0)->trigger();  // Move to Calling
    settleLoads();
    EXPECT_EQ(lastToast(), QStringLiteral("Moved to Calling."));
    EXPECT_EQ(panel->booking().bookingStatus, BookingStatus::calling);
    // The name tells the two rows apart: reading the decoy would show "Client of BK-2026-00184"
    // here.
    EXPECT_EQ(panel->booking().name, QStringLiteral("Maria Santos"));
    const auto reads = sent(QStringLiteral("/bookings"), "GET");
    ASSERT_FALSE(reads.empty());
    // The last read is the one that followed the move; earlier ones may come from opening the
    // panel. The filter must be on the id alone value, in the form `eq.` plus the id.
    EXPECT_EQ(QUrlQuery(reads.back().url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded),
              QStringLiteral("eq.") + kBookingId);

    // Gone, or out of reach: the move is made, the panel keeps what it shows and stays usable.
    bookings.erase(kBookingId);
    // The same index now gives another stage, so the menu was rebuilt for calling after the first
    // move.
    panel->moveMenu()->actions().at(0)->trigger();  // Move to Pending
    settleLoads();
    // The toast reports the move that was made, but the stage shown comes from the last row that
    // was read, so it stays at calling when the re-read finds nothing.
    EXPECT_EQ(panel->booking().bookingStatus, BookingStatus::calling);
    EXPECT_EQ(panel->booking().id, kBookingId);
    EXPECT_FALSE(panel->isBusy());
    EXPECT_EQ(lastToast(), QStringLiteral("Moved to Pending."));
}

TEST_F(BookingDetailRefreshTest, EachNewFeedValueReadsTheBookingAgain) {
    BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::calling, false, QStringLiteral("agent-x")));
    ASSERT_TRUE(feed.has_value());
    const auto reads = [this] { return sent(QStringLiteral("/bookings"), "GET").size(); };
    // Counted after opening, so the differences below cover re-reads alone.
    const std::size_t before = reads();

    // The stored row changes without any request from the panel. Only a re-read can bring the
    // hangup stage into view.
    bookings[kBookingId]["booking_status"] = "hangup";
    bookings[kBookingId]["return_note"] = nullptr;
    feed->add(0);  // the first value counts
    settleLoads();
    EXPECT_EQ(reads(), before + 1);
    EXPECT_EQ(panel->booking().bookingStatus, BookingStatus::hangup);
    EXPECT_TRUE(actionLabels(panel).contains(QStringLiteral("Move")));

    feed->add(0);  // the same value again is no change
    settleLoads();
    EXPECT_EQ(reads(), before + 1);

    failing = {QStringLiteral("/bookings")};
    feed->add(1);  // a failed re-read from the feed is quiet
    settleLoads();
    // The refused request is recorded as well: one read for the first 0, none for the repeated 0,
    // one for the 1.
    EXPECT_EQ(reads(), before + 2);
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_EQ(panel->booking().bookingStatus, BookingStatus::hangup);

    panel->closeButton()->click();
    EXPECT_EQ(panel->outcome(), true) << "a re-read counts as a change for the list behind";
}

TEST_F(BookingDetailRefreshTest, ReturnAndRejectAskForATextAndShowItAfterwards) {
    BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::calling, false, QStringLiteral("agent-x")));
    const auto moves = [this] { return sent(QStringLiteral("/rpc/set_booking_status"), "POST"); };

    answerPrompt([&] { action(panel, QStringLiteral("Return"))->click(); }, std::nullopt,
                 QStringLiteral("Return to Dana Demo"));
    answerPrompt([&] { action(panel, QStringLiteral("Return"))->click(); }, QStringLiteral("  \n "),
                 QStringLiteral("Return to Dana Demo"));
    // Neither the cancelled prompt nor the blank one reached the procedure.
    EXPECT_TRUE(moves().empty());

    answerPrompt([&] { action(panel, QStringLiteral("Return"))->click(); }, QStringLiteral("  Wrong time zone \n"),
                 QStringLiteral("Return to Dana Demo"));
    ASSERT_EQ(moves().size(), 1u);
    EXPECT_EQ(bodyOf(moves().back()).at("p_status"), "returned");
    // The note is trimmed at both ends before it is sent: "  Wrong time zone \n" becomes "Wrong
    // time zone".
    EXPECT_EQ(bodyOf(moves().back()).at("p_note"), "Wrong time zone");
    EXPECT_TRUE(labelTexts(panel).contains(QStringLiteral("Returned to agent: Wrong time zone")));
    EXPECT_EQ(lastToast(), QStringLiteral("Moved to Returned."));

    answerPrompt([&] { action(panel, QStringLiteral("Reject"))->click(); }, QStringLiteral("Duplicate booking"),
                 QStringLiteral("Reject BK-2026-00184"));
    ASSERT_EQ(moves().size(), 2u);
    EXPECT_EQ(bodyOf(moves().back()).at("p_status"), "rejected");
    const QStringList texts = labelTexts(panel);
    EXPECT_TRUE(texts.contains(QStringLiteral("Rejected: Duplicate booking")));
    // The banner follows the current stage, so the earlier return reason must go once the booking
    // is rejected.
    EXPECT_FALSE(texts.contains(QStringLiteral("Returned to agent: Wrong time zone")));
    EXPECT_EQ(actionLabels(panel), (QStringList{QStringLiteral("Move"), QStringLiteral("Confirm")}));
}

TEST_F(BookingDetailRefreshTest, AnOwnersEditRequestSendsTheNoteAndWaitsForTheFeed) {
    signIn(AppRole::agent);
    // The row's default owner is the signed-in agent, which is what makes the edit request
    // available.
    BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::voiceMail));
    answerPrompt([&] { action(panel, QStringLiteral("Request edit"))->click(); }, QStringLiteral("New e-mail address"),
                 QStringLiteral("Request an edit"));
    const auto requests = sent(QStringLiteral("/rpc/request_booking_edit"), "POST");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(bodyOf(requests.front()).at("p_booking_id"), kBookingId.toStdString());
    EXPECT_EQ(bodyOf(requests.front()).at("p_note"), "New e-mail address");
    EXPECT_EQ(lastToast(), QStringLiteral("An admin has been asked to unlock this booking."));

    // The test plays the backend's part: it sets the flag in the stored row, and the feed value
    // makes the panel read it and offer "Edit" instead of "Request edit".
    bookings[kBookingId]["edit_requested"] = true;
    feed->add(0);
    settleLoads();
    EXPECT_EQ(actionLabels(panel), QStringList{QStringLiteral("Edit")});
}

TEST_F(BookingDetailRefreshTest, EditingOpensTheFormAndASaveClosesThePanelWithAChange) {
    signIn(AppRole::agent);
    // The cancelled round comes first because PATCH requests are counted over both rounds: 0 after
    // the cancel, then 1 after the save.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::pending));
        action(panel, QStringLiteral("Edit"))->click();
        settleLoads();
        BookingFormDialog* form = topDialog<BookingFormDialog>();
        ASSERT_NE(form, nullptr);
        (save ? static_cast<QPushButton*>(form->saveButton()) : form->cancelButton())->click();
        settleLoads();
        EXPECT_EQ(sent(QStringLiteral("/bookings"), "PATCH").size(), save ? 1u : 0u) << lastToast().toStdString();
        EXPECT_EQ(panel->isVisible(), !save);
        // A cancelled form leaves the panel open and without an outcome, which is different from
        // an outcome of false.
        EXPECT_EQ(panel->outcome(), save ? std::optional(true) : std::nullopt);
        // Closes the panel that the cancelled round left open before the next round opens its own.
        panel->reject();
        settleLoads();
    }
}

TEST_F(BookingDetailRefreshTest, TheHistoryListsMovesNewestFirstAndSaysWhenItFails) {
    history = Json::array({{{"id", "h1"}, {"from_status", "pending"}, {"to_status", "confirmed"}, {"note", nullptr},
                            {"created_at", "2026-03-05T14:30:00Z"}, {"changed_by", {{"full_name", "Sam Lead"}}}},
                           {{"id", "h2"}, {"from_status", nullptr}, {"to_status", "pending"}, {"note", "Submitted"},
                            {"created_at", "2026-03-04T16:00:00Z"}, {"changed_by", nullptr}}});
    BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::confirmed));
    // A move without a `from_status` is the first entry and shows its target stage alone.
    EXPECT_EQ(panel->history()->moves(), (QStringList{QStringLiteral("Pending -> Confirmed"), QStringLiteral("Pending")}));
    const QStringList texts = labelTexts(panel->history());
    // Both ages fit a present of 15:00 UTC on 5 March: 14:30 plus 30 minutes, and 16:00 the day
    // before plus 23 hours. A null `changed_by` reads as "System".
    EXPECT_TRUE(texts.contains(QStringLiteral("Sam Lead  -  30m ago")));
    EXPECT_TRUE(texts.contains(QStringLiteral("System  -  23h ago")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Submitted")));
    panel->reject();
    settleLoads();

    history = Json::array();
    BookingDetailPanel* empty = openPanel(bookingRow(BookingStatus::pending));
    feed->add(0);  // the feed's first value reads the booking, and so its history, again
    settleLoads();
    EXPECT_TRUE(labelTexts(empty->history()).contains(QStringLiteral("No changes recorded yet.")));
    empty->reject();
    settleLoads();

    failing = {QStringLiteral("/booking_status_history")};
    Json other = bookingRow(BookingStatus::pending);
    // With an id of its own, this booking cannot be shown a history that was read for the earlier
    // ones.
    other["id"] = "b3000000-0000-4000-8000-000000000003";
    BookingDetailPanel* failed = openPanel(other);
    EXPECT_EQ(failed->history()->moves(), QStringList());
    // Two labels without a single move: the failure is told by its label count, and the texts are
    // printed if that count is off.
    EXPECT_EQ(labelTexts(failed->history()).size(), 2) << labelTexts(failed->history()).join('|').toStdString();
}

}  // namespace
}  // namespace zelmo::test
