/*
 * Saves pictures of the booking detail panel for a pending, a confirmed and a returned booking, as
 * an admin and as the owning agent, to be looked at rather than compared. One test goes through
 * them in turn, and each panel is closed and settled before the next row is opened. The history is
 * filled in the constructor, so it is in place for every panel.
 */
#include "booking_detail_fixture.h"

#include "features/booking/presentation/booking_detail_delivery.h"
#include "features/booking/presentation/booking_detail_panel.h"
#include "../widgets/ui_shot.h"

#include <QPushButton>

namespace zelmo::test {
namespace {

// The macro must expand to a string literal, because it is joined to "/booking" by literal
// concatenation.
const QString kShots = QStringLiteral(ZELMO_UI_SHOTS_DIR "/booking");

class BookingDetailShotsTest : public BookingDetailFixture {
protected:
    BookingDetailShotsTest() {
        history = Json::array({{{"id", "h1"}, {"from_status", "pending"}, {"to_status", "returned"}, {"note", "Wrong time zone"},
                                {"created_at", "2026-03-05T13:10:00Z"}, {"changed_by", {{"full_name", "Sam Lead"}}}},
                               {{"id", "h2"}, {"from_status", nullptr}, {"to_status", "pending"}, {"note", nullptr},
                                {"created_at", "2026-03-04T16:00:00Z"}, {"changed_by", {{"full_name", "Dana Demo"}}}}});
    }
};

TEST_F(BookingDetailShotsTest, DetailPanel) {
    signIn(AppRole::admin);
    Json pending = bookingRow(BookingStatus::pending, false, QStringLiteral("agent-x"));
    pending["remarks"] = "Prefers an afternoon call. Bringing two children.";
    BookingDetailPanel* panel = nullptr;
    // One wide and one narrow window, with the same row, to show both layouts.
    for (const int width : {1280, 390}) {
        panel = openPanel(pending, width, 844);
        saveUiShot(panel, kShots, QStringLiteral("detail_pending_supervisor_%1").arg(width));
        panel->reject();
        settleLoads();
    }

    // Both channels fail and both give a detail, which makes the longest form of the message and
    // the warning colour.
    confirmationReply = {{"email", {{"status", "failed"}, {"detail", "550 5.1.1 mailbox unavailable"}}},
                         {"sms", {{"status", "failed"}, {"detail", "Invalid destination number"}}}};
    Json confirmed = bookingRow(BookingStatus::confirmed, false, QStringLiteral("agent-x"));
    confirmed["confirmed_by"] = {{"full_name", "Sam Lead"}};
    confirmed["confirmed_at"] = "2026-03-05T14:40:00Z";
    panel = openPanel(confirmed);
    panel->delivery()->sendButton()->click();
    settleLoads();
    saveUiShot(panel, kShots, QStringLiteral("detail_confirmed_amber_message"));
    panel->reject();
    settleLoads();

    // The next row keeps its default owner, so the agent who signs in here is looking at their own
    // booking.
    signIn(AppRole::agent);
    Json returned = bookingRow(BookingStatus::returned);
    returned["return_note"] = "Wrong time zone: the client is in Denver.";
    for (const int width : {1280, 390}) {
        panel = openPanel(returned, width, 844);
        saveUiShot(panel, kShots, QStringLiteral("detail_returned_agent_%1").arg(width));
        panel->reject();
        settleLoads();
    }
}

}  // namespace
}  // namespace zelmo::test
