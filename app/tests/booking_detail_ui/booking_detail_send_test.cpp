/*
 * Checks sending a booking's confirmation from the detail panel: the message and toast for each
 * reply, the lock while a request is under way, and the confirm action that moves the stage before
 * it sends. A test sets `confirmationStatus` and `confirmationReply`, opens the panel on a row,
 * clicks, and settles before it reads the recorded requests, the toasts and the delivery labels.
 * The recorded requests are shared by the rounds of a loop, so they are cleared between rounds to
 * keep the exact counts true.
 */
#include "booking_detail_fixture.h"

#include "features/booking/presentation/booking_detail_delivery.h"
#include "features/booking/presentation/booking_detail_panel.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"

#include "core/notifications/toast_bar.h"

#include <QPushButton>

namespace zelmo::test {
namespace {

class BookingDetailSendTest : public BookingDetailFixture {
protected:
    BookingDetailSendTest() { signIn(AppRole::admin); }

    // The colour the panel shows `text` in, as its style sheet names it.
    static QString colourOf(const BookingDetailPanel* panel, const QString& text) {
        // A label counts only if it would be seen when the panel is, so a hidden message with the
        // same text is passed over. The fallback text holds no colour name, so the caller's check
        // fails when the message is missing.
        for (const PlainLabel* label : panel->findChildren<PlainLabel*>()) {
            if (label->text() == text && label->isVisibleTo(panel)) {
                return label->styleSheet();
            }
        }
        return QStringLiteral("not shown");
    }

    static Json channel(const char* status, std::optional<const char*> detail = std::nullopt) {
        Json json{{"status", status}};
        // Without a detail the key is left out altogether rather than set to null, so the panel is
        // tested against a reply that lacks it.
        if (detail) {
            json["detail"] = *detail;
        }
        return json;
    }
};

TEST_F(BookingDetailSendTest, ReportsEachChannelAfterASend) {
    struct Case {
        const char* name;
        int status;
        Json reply;
        QString message;
        QColor color;
        ToastKind toast;
        QStringList channels;  // e-mail, SMS
    };
    // The detail decides how `not_sent` is read: an SMS not sent without one counts as left out
    // and the result is a success, while the same status with "No company number" is a warning. A
    // failed e-mail without detail says "Email: Failed", but a failed SMS without detail gives the
    // general sentence. A reply of 200 with a failed channel stays a warning; the 409 is the case
    // shown as an error.
    const Case cases[] = {
        {"both sent", 200, {{"email", channel("sent")}, {"sms", channel("sent")}, {"reference", "BK-2026-00184"}},
         QStringLiteral("Confirmation sent by email and SMS."), AppColors::success(), ToastKind::success,
         {QStringLiteral("Sent"), QStringLiteral("Sent")}},
        {"sms left out", 200, {{"email", channel("sent")}, {"sms", channel("not_sent")}},
         QStringLiteral("Confirmation email sent."), AppColors::success(), ToastKind::success,
         {QStringLiteral("Sent"), QStringLiteral("Not sent")}},
        {"email failed with detail", 200,
         {{"email", channel("failed", "550 mailbox unavailable")}, {"sms", channel("failed")}},
         QStringLiteral("Email: 550 mailbox unavailable"), AppColors::warning(), ToastKind::warning,
         {QStringLiteral("Failed"), QStringLiteral("Failed")}},
        {"email failed without detail", 200, {{"email", channel("failed")}, {"sms", channel("sent")}},
         QStringLiteral("Email: Failed"), AppColors::warning(), ToastKind::warning,
         {QStringLiteral("Failed"), QStringLiteral("Sent")}},
        {"sms not sent with its reason", 200,
         {{"email", channel("not_sent", "No active e-mail template")}, {"sms", channel("not_sent", "No company number")}},
         QStringLiteral("Email: No active e-mail template  SMS: No company number"), AppColors::warning(),
         ToastKind::warning, {QStringLiteral("Not sent"), QStringLiteral("Not sent")}},
        {"sms failed without detail", 200, {{"email", channel("sent")}, {"sms", channel("failed")}},
         QStringLiteral("Confirmation could not be delivered."), AppColors::warning(), ToastKind::warning,
         {QStringLiteral("Sent"), QStringLiteral("Failed")}},
        {"service error", 409, {{"error", "This booking is not confirmed."}, {"code", "not_confirmed"}},
         QStringLiteral("This booking is not confirmed."), AppColors::danger(), ToastKind::error,
         {QStringLiteral("Not sent"), QStringLiteral("Not sent")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply has to be in place before the click, since the send is answered from these two
        // fields.
        confirmationStatus = c.status;
        confirmationReply = c.reply;
        BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::confirmed));
        ASSERT_NE(panel->delivery(), nullptr);
        ASSERT_NE(panel->delivery()->sendButton(), nullptr);
        EXPECT_EQ(panel->delivery()->sendButton()->text(), QStringLiteral("Send"));
        panel->delivery()->sendButton()->click();
        settleLoads();

        // Exactly one, because the list is emptied at the end of each round.
        ASSERT_EQ(sent(QStringLiteral("/send-booking-confirmation"), "POST").size(), 1u);
        const Json body = bodyOf(sent(QStringLiteral("/send-booking-confirmation"), "POST").back());
        EXPECT_EQ(body.at("booking_id"), kBookingId.toStdString());
        EXPECT_EQ(body.at("skip_sms"), false);
        // The style sheet is searched for the colour in its #AARRGGBB form, so the panel has to
        // write it with the alpha part.
        EXPECT_TRUE(colourOf(panel, c.message).contains(c.color.name(QColor::HexArgb))) << colourOf(panel, c.message).toStdString();
        ASSERT_FALSE(toasts().isEmpty());
        EXPECT_EQ(toasts().back()->kind(), c.toast);
        EXPECT_EQ(lastToast(), c.message);
        const QStringList texts = labelTexts(panel->delivery());
        // The label right after "Email" is that channel's status. `mid` with length 1 yields an
        // empty list when there is no such label, so the comparison fails instead of reading past
        // the end.
        EXPECT_EQ(texts.mid(texts.indexOf(QStringLiteral("Email")) + 1, 1), c.channels.mid(0, 1));
        EXPECT_EQ(texts.mid(texts.indexOf(QStringLiteral("SMS")) + 1, 1), c.channels.mid(1, 1));
        EXPECT_FALSE(panel->isBusy());
        EXPECT_TRUE(panel->closeButton()->isEnabled());
        // The send alone sets no outcome; it is given when the panel closes.
        EXPECT_EQ(panel->outcome(), std::nullopt);

        panel->closeButton()->click();
        // For the 409 the outcome is false, not empty. A 200 gives true even when both channels
        // failed.
        EXPECT_EQ(panel->outcome(), c.status == 200) << "a send that reached the service changed the booking";
        settleLoads();
        transport->requests.clear();
    }
}

TEST_F(BookingDetailSendTest, WhileASendRunsNothingElseCanStart) {
    confirmationReply = {{"email", channel("sent")}, {"sms", channel("sent")}};
    BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::confirmed));
    // Set after the panel has opened, so its first loads are not delayed. From here each reply
    // waits until the clock has moved on by 2000 ms.
    transport->clock = &clock;
    transport->latency = std::chrono::milliseconds(2000);
    panel->delivery()->sendButton()->click();
    // Runs the events without moving the clock, which holds the panel in the middle of the send.
    settleLoads();
    EXPECT_TRUE(panel->isBusy());
    EXPECT_FALSE(panel->closeButton()->isEnabled());
    EXPECT_EQ(panel->delivery()->sendButton()->text(), QStringLiteral("Sending..."));
    EXPECT_FALSE(panel->delivery()->sendButton()->isEnabled());
    for (const QPushButton* action : panel->actionButtons()) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    // Releases the reply to the send. The read that follows goes out only now and has its own 2000
    // ms to wait, hence the second step.
    clock.advance(std::chrono::milliseconds(2000));
    settleLoads();
    clock.advance(std::chrono::milliseconds(2000));  // the re-read and the history after it
    settleLoads();
    EXPECT_FALSE(panel->isBusy());
    EXPECT_TRUE(panel->closeButton()->isEnabled());
    EXPECT_EQ(lastToast(), QStringLiteral("Confirmation sent by email and SMS."));
}

TEST_F(BookingDetailSendTest, ConfirmSendsOnlyOnceTheBookingReadsConfirmed) {
    confirmationReply = {{"email", channel("sent")}, {"sms", channel("sent")}};
    struct Case {
        const char* name;
        QStringList failing;
        std::size_t sends;
        BookingStatus shown;
    };
    // A refused move must stop the chain: no confirmation goes out and the booking stays pending.
    // A successful move leads to exactly one send.
    for (const Case& c : {Case{"move refused", {QStringLiteral("/rpc/set_booking_status")}, 0, BookingStatus::pending},
                          Case{"move made", {}, 1, BookingStatus::confirmed}}) {
        SCOPED_TRACE(c.name);
        failing = c.failing;
        // Drops the previous round's requests before the panel opens, so that the counts below
        // belong to this round.
        transport->requests.clear();
        BookingDetailPanel* panel = openPanel(bookingRow(BookingStatus::pending, false, QStringLiteral("someone-else")));
        // The click below takes the last button by position, so its label is asserted first.
        ASSERT_EQ(actionLabels(panel).last(), QStringLiteral("Confirm"));
        panel->actionButtons().last()->click();
        settleLoads();
        // The refused request is recorded too, so both rounds show one attempt to move the
        // booking.
        ASSERT_EQ(sent(QStringLiteral("/rpc/set_booking_status"), "POST").size(), 1u);
        EXPECT_EQ(bodyOf(sent(QStringLiteral("/rpc/set_booking_status"), "POST").front()).at("p_status"), "confirmed");
        EXPECT_EQ(sent(QStringLiteral("/send-booking-confirmation"), "POST").size(), c.sends);
        EXPECT_EQ(panel->booking().bookingStatus, c.shown);
        EXPECT_FALSE(panel->isBusy());
        if (c.sends) {
            // The row was opened as pending; after the move the panel must have a delivery section
            // to report the send in.
            ASSERT_NE(panel->delivery(), nullptr);
            EXPECT_TRUE(labelTexts(panel).contains(QStringLiteral("Confirmation sent by email and SMS.")));
        } else {
            EXPECT_EQ(toasts().back()->kind(), ToastKind::error);
        }
        panel->reject();
        settleLoads();
    }
}

}  // namespace
}  // namespace zelmo::test
