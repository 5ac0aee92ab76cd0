#include "booking_detail_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/booking/presentation/booking_detail_panel.h"

#include <QPushButton>

#include <chrono>
#include <optional>

namespace zelmo::test {
namespace {

using namespace std::chrono_literals;

// The panel goes (the user leaves, the window changes page) while the action's first write is in flight.
class BookingDetailClosingTest : public BookingDetailFixture {
protected:
    BookingDetailClosingTest() { signIn(AppRole::admin); }

    // From here on every request waits on the clock until released.
    void hold() {
        transport->clock = &clock;
        transport->latency = 10s;
    }
    void release() {
        transport->latency = 0s;
        clock.advance(10s);
        settleLoads();
    }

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
        transport->requests.clear();
        failing = c.sendFails ? QStringList{QStringLiteral("/send-booking-confirmation")} : QStringList{};
        confirmationReply = {{"email", {{"status", "sent"}}}, {"sms", {{"status", "sent"}}}};
        BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::pending));
        QPushButton* confirm = button(panel, QStringLiteral("Confirm"));
        ASSERT_NE(confirm, nullptr);
        hold();
        confirm->click();
        ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/rpc/set_booking_status"), "POST").empty(); }));

        delete panel;
        settleLoads();
        release();

        EXPECT_TRUE(waitFor([&] { return !sent(QStringLiteral("/send-booking-confirmation"), "POST").empty(); }))
            << "the confirmation was not sent";
        EXPECT_EQ(bookings.at(kBookingId).at("booking_status"), "confirmed");
        if (c.windowToast) {
            ASSERT_FALSE(toasts().isEmpty()) << "the failure was lost with the panel";
            EXPECT_EQ(toasts().back()->kind(), *c.windowToast);
        }
    }
}

}  // namespace
}  // namespace zelmo::test
