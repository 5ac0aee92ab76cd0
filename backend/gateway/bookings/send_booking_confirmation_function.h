#pragma once

#include "bookings/channel_outcome.h"
#include "bookings/confirmation_booking.h"
#include "bookings/confirmation_store.h"
#include "functions/edge_function.h"
#include "mail/mail_message.h"
#include "messaging/sms_sender.h"
#include "messaging/sms_store.h"
#include "outbound/provider_http_client.h"

#include <optional>

namespace zelmo::gateway {

class SmtpMailer;

// "send-booking-confirmation": tells the client of a confirmed booking by e-mail and SMS.
//   {"booking_id", "skip_sms" (optional, false)}: supervisors only (403 otherwise); 404 for an
//   unknown booking, 409 "This booking is not confirmed." and 409 while another confirmation of the
//   booking is under way. Both channels go 'sending' first, then each is tried and stored as it
//   ended: 'sent'; 'not_sent' when nothing could be tried (no active template, no address or number,
//   mail switched off or without its password secret, no number to send from); 'failed' when the
//   mail server or the provider refused or did not answer, with their reply. Answers
//   {"reference", "email": {"status", "detail"}, "sms": {...}} ("sms" absent when skipped).
//   The e-mail is the category's active template with the booking's values (HTML-escaped in the
//   body, as text on one line in the subject), the template's copies and its files from the bucket
//   "email-attachments" (a file missing there fails the e-mail); every attempt is a row of the
//   e-mail log. The SMS is the category's active SMS template, sent to the booking's E.164 number the
//   way "send-sms" sends (SmsSender: for the booking's agent, with the same sender choice, opt-out and
//   Do Not Call checks, and a row in the conversation); a blocked number leaves it 'not_sent' with the
//   reason.
//   {"test_recipient"}: super admins only (403), to their own address only (403); one test e-mail
//   with the settings in force; answers {"status": "sent"} or {"error": why} (sending switched off,
//   settings incomplete, the password secret missing, or the mail server's refusal).
class SendBookingConfirmationFunction final : public EdgeFunction {
public:
    SendBookingConfirmationFunction(ConfirmationStore& store, SmtpMailer& mailer, ProviderHttpClient& provider)
        : m_store(store), m_mailer(mailer), m_smsStore(store.connection()), m_smsSender(m_smsStore, provider) {}

    QString name() const override { return QStringLiteral("send-booking-confirmation"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    QCoro::Task<HttpReply> sendTest(QString recipient);
    QCoro::Task<HttpReply> confirm(ConfirmationBooking booking, bool withSms);
    QCoro::Task<ChannelOutcome> sendEmail(const ConfirmationBooking& booking, const QString& companyName);
    QCoro::Task<ChannelOutcome> sendSms(const ConfirmationBooking& booking, const QString& companyName);
    // Sends one message as one logged attempt.
    QCoro::Task<ChannelOutcome> mail(std::optional<QString> bookingId, MailMessage message);

    ConfirmationStore& m_store;
    SmtpMailer& m_mailer;
    SmsStore m_smsStore;
    SmsSender m_smsSender;
};

}  // namespace zelmo::gateway
