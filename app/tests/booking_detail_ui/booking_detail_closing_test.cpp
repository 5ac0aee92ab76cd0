/*
 * Checks that confirming a booking runs to its end even when the panel that started it is
 * destroyed halfway. The test holds back the answers, clicks Confirm, deletes the panel while the
 * status write is waiting, then releases the answers and looks at the requests, the stored row and
 * the window's toasts.
 */
#include "booking_detail_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/booking/presentation/booking_detail_panel.h"

#include <QPushButton>

#include <optional>

namespace zelmo::test {
namespace {

// The panel goes (the user leaves, the window changes page) while the action's first write is in flight.
class BookingDetailClosingTest : public BookingDetailFixture {
protected:
    BookingDetailClosingTest() { signIn(AppRole::admin); }

    // Finds a button by its exact text and returns null when the panel does not offer it, so
    // callers have to check before clicking.
    static QPushButton* button(const BookingDetailPanel* panel, const QString& text) {
        for (QPushButton* candidate : panel->actionButtons()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        return nullptr;
    }
};

TEST_F(BookingDetailClosingTest, ConfirmSendsTheConfirmationEvenWhenThePanelHasGone) {
    struct Case {
        const char* name;
        bool sendFails;
        std::optional<ToastKind> windowToast;  // what the window says once the panel is gone
    };
    const Case cases[] = {
        {"the confirmation goes out", false, std::nullopt},
        {"a failed send is told by the window", true, ToastKind::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the requests of the previous case would satisfy the waits below at once.
        transport->requests.clear();
        failing = c.sendFails ? QStringList{QStringLiteral("/send-booking-confirmation")} : QStringList{};
        confirmationReply = {{"email", {{"status", "sent"}}}, {"sms", {{"status", "sent"}}}};
        BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::pending));
        QPushButton* confirm = button(panel, QStringLiteral("Confirm"));
        ASSERT_NE(confirm, nullptr);
        // Has to come before the click, or the status write could be answered before the panel is
        // deleted.
        holdRequests();
        confirm->click();
        ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/rpc/set_booking_status"), "POST").empty(); }));

        // Deleted at once and not with deleteLater, so the panel is certainly gone when the answer
        // arrives.
        delete panel;
        settleLoads();
        releaseRequests();
        settleLoads();

        EXPECT_TRUE(waitFor([&] { return !sent(QStringLiteral("/send-booking-confirmation"), "POST").empty(); }))
            << "the confirmation was not sent";
        EXPECT_EQ(bookings.at(kBookingId).at("booking_status"), "confirmed");
        // A case without a kind checks nothing about toasts; it does not demand that there are
        // none.
        if (c.windowToast) {
            ASSERT_FALSE(toasts().isEmpty()) << "the failure was lost with the panel";
            EXPECT_EQ(toasts().back()->kind(), *c.windowToast);
        }
    }
}

}  // namespace
}  // namespace zelmo::test
