/*
 * Checks which actions the booking detail panel offers, depending on the signed-in role, on who
 * owns the booking, on its stage and on the edit flag. Each case signs in, opens a panel on a row
 * built by the fixture, compares the visible labels and closes the panel again before the next
 * case. A second test does the same for the delivery card and its send button.
 */
#include "booking_detail_fixture.h"

#include "features/booking/presentation/booking_detail_delivery.h"
#include "features/booking/presentation/booking_detail_panel.h"

#include <QPushButton>

namespace zelmo::test {
namespace {

using BookingDetailActionsTest = BookingDetailFixture;

// Any agent id other than kOwnId will do; it makes the booking someone else's.
const QString kOtherAgent = QStringLiteral("7a1e2d3c-0000-4000-8000-0000000000aa");

TEST_F(BookingDetailActionsTest, OffersActionsByRoleStageAndEditFlag) {
    // The lists are compared as a whole, so the order of the buttons counts as well as their
    // presence.
    const QStringList supervisorAll{QStringLiteral("Return"), QStringLiteral("Reject"), QStringLiteral("Move"),
                                    QStringLiteral("Confirm")};
    struct Case {
        std::optional<AppRole> role;
        bool owner;
        BookingStatus status;
        bool editRequested;
        QStringList actions;
        QStringList moves;
    };
    const QStringList none;
    // All four working stages. A booking that is already in one of them is not offered a move to
    // it, so those cases list three, while returned and rejected bookings get the full set.
    const QStringList workingMoves{QStringLiteral("Move to Pending"), QStringLiteral("Move to Calling"),
                                   QStringLiteral("Move to Voice Mail"), QStringLiteral("Move to Hangup")};
    // For an owning agent, pending can be edited without the flag, calling without the flag offers
    // just a request, and hangup with the flag offers the edit itself. Returned reads the same
    // with and without it. An admin who owns the booking gets the owner's action in front of the
    // supervisor's.
    const Case cases[] = {
        // Supervisors, on someone else's booking.
        {AppRole::admin, false, BookingStatus::pending, false, supervisorAll,
         {QStringLiteral("Move to Calling"), QStringLiteral("Move to Voice Mail"), QStringLiteral("Move to Hangup")}},
        {AppRole::superAdmin, false, BookingStatus::voiceMail, true, supervisorAll,
         {QStringLiteral("Move to Pending"), QStringLiteral("Move to Calling"), QStringLiteral("Move to Hangup")}},
        {AppRole::admin, false, BookingStatus::returned, false, supervisorAll, workingMoves},
        {AppRole::superAdmin, false, BookingStatus::confirmed, false, {QStringLiteral("Reject")}, none},
        {AppRole::admin, false, BookingStatus::rejected, false, {QStringLiteral("Move"), QStringLiteral("Confirm")},
         workingMoves},
        // The owning agent.
        {AppRole::agent, true, BookingStatus::pending, false, {QStringLiteral("Edit")}, none},
        {AppRole::agent, true, BookingStatus::returned, false, {QStringLiteral("Fix and resubmit")}, none},
        {AppRole::agent, true, BookingStatus::returned, true, {QStringLiteral("Fix and resubmit")}, none},
        {AppRole::agent, true, BookingStatus::calling, false, {QStringLiteral("Request edit")}, none},
        {AppRole::agent, true, BookingStatus::hangup, true, {QStringLiteral("Edit")}, none},
        {AppRole::agent, true, BookingStatus::confirmed, false, none, none},
        {AppRole::agent, true, BookingStatus::rejected, true, {QStringLiteral("Edit")}, none},
        // Someone else's booking, an admin's own, nobody signed in.
        {AppRole::agent, false, BookingStatus::pending, false, none, none},
        {AppRole::admin, true, BookingStatus::calling, false,
         {QStringLiteral("Request edit"), QStringLiteral("Return"), QStringLiteral("Reject"), QStringLiteral("Move"),
          QStringLiteral("Confirm")},
         {QStringLiteral("Move to Pending"), QStringLiteral("Move to Voice Mail"), QStringLiteral("Move to Hangup")}},
        {std::nullopt, true, BookingStatus::pending, false, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.role ? c.role->wire() : QStringLiteral("nobody")).toStdString() + (c.owner ? " owner " : " other ") +
                     c.status.wire().toStdString() + (c.editRequested ? " flagged" : ""));
        // The role has to be in place before the panel is built from the row.
        signIn(c.role);
        BookingDetailPanel* panel = openPanel(bookingRow(c.status, c.editRequested, c.owner ? kOwnId : kOtherAgent));
        EXPECT_EQ(actionLabels(panel), c.actions);
        EXPECT_EQ(moveLabels(panel), c.moves);
        // isVisibleTo leaves out whether the panel itself is on screen and tells whether the
        // button would show along with it.
        EXPECT_TRUE(panel->closeButton()->isVisibleTo(panel));
        panel->reject();
        // Lets the work left over from closing run before the next case changes the role.
        settleLoads();
    }
}

TEST_F(BookingDetailActionsTest, OnlySupervisorsMaySendFromTheDeliveryCard) {
    for (const auto& [role, canSend] : {std::pair(AppRole(AppRole::agent), false), std::pair(AppRole(AppRole::admin), true)}) {
        SCOPED_TRACE(role.wire().toStdString());
        signIn(role);
        Json row = bookingRow(BookingStatus::confirmed);
        // bookingRow sets both channels to not_sent. With both sent, the button has to read
        // "Resend".
        row["email_status"] = "sent";
        row["sms_status"] = "sent";
        BookingDetailPanel* panel = openPanel(row);
        ASSERT_NE(panel->delivery(), nullptr);
        // An agent still gets the card with its states, just without the button.
        EXPECT_EQ(panel->delivery()->sendButton() != nullptr, canSend);
        if (canSend) {
            EXPECT_EQ(panel->delivery()->sendButton()->text(), QStringLiteral("Resend"));
        }
        EXPECT_TRUE(labelTexts(panel).contains(QStringLiteral("Sent")));
        panel->reject();
        settleLoads();
    }
    // The admin of the last loop pass is still signed in, so the card is missing because of the
    // stage and not because of the role.
    BookingDetailPanel* pending = openPanel(bookingRow(BookingStatus::pending));
    EXPECT_EQ(pending->delivery(), nullptr) << "only a confirmed booking shows its delivery";
}

}  // namespace
}  // namespace zelmo::test
