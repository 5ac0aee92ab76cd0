/*
 * Answers a request either to send one test e-mail or to confirm a booking by e-mail and, unless
 * skipped, SMS. For a booking, invoke checks role, input and booking state, claims the booking in
 * the store, and hands over to confirm, which tries the e-mail first and the SMS after it and then
 * stores how both ended. Problems with a template, a recipient or the mail server become channel
 * outcomes inside a 200 reply, while other exceptions travel up after the claimed state has been
 * closed. Tests and confirmations share mail, which wraps one send in one log row.
 */
#include "bookings/send_booking_confirmation_function.h"

#include "bookings/merge_template.h"
#include "db/db_error.h"
#include "functions/function_failure.h"
#include "mail/mail_error.h"
#include "mail/mime_header.h"
#include "mail/mime_message.h"
#include "mail/smtp_mailer.h"
#include "records/phone_number_check.h"

#include <QUuid>

#include <cstdio>

namespace zelmo::gateway {
namespace {

bool isSupervisor(const QString& role) {
    return role == QLatin1String("admin") || role == QLatin1String("super_admin");
}

// A text member of the body; nothing when absent or null; a refusal when of another kind.
std::optional<QString> optionalText(const Json& body, const char* key, const char* code, const QString& message) {
    // A blank string comes back as an empty value, not as nothing, so in invoke an empty
    // "test_recipient" still chooses the test path and never falls through to a booking.
    const auto found = body.find(key);
    if (found == body.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        throw FunctionFailure::badInput(code, message);
    }
    return QString::fromStdString(found->get<std::string>()).trimmed();
}

// The mailer's reasons are phrases; people read them as sentences.
QString sentence(QString text) {
    // The check for empty text has to come first because text[0] needs a character to exist.
    // "connection refused" becomes "Connection refused.", and a full stop already there is not
    // doubled.
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
        if (!text.endsWith(QLatin1Char('.'))) {
            text += QLatin1Char('.');
        }
    }
    return text;
}

// Why a channel is not sent when its template names what this booking cannot fill.
QString unfillable(const QString& channel, const QStringList& keys) {
    return QStringLiteral("The %1 template has placeholders this booking cannot fill: %2.").arg(channel, MergeTemplate::listed(keys));
}

}  // namespace

QCoro::Task<HttpReply> SendBookingConfirmationFunction::invoke(FunctionCall call) {
    const QString role = m_store.roleOf(call.identity.userId());
    const std::optional<QString> testRecipient =
        optionalText(call.body, "test_recipient", "invalid_recipient", QStringLiteral("Enter a valid e-mail address."));
    // The presence of this member alone picks the path: a body that also holds a "booking_id" is
    // treated as a test and the booking is not touched.
    if (testRecipient) {
        if (role != QLatin1String("super_admin")) {
            co_return error(403, "forbidden", QStringLiteral("Only super admins can send a test e-mail."));
        }
        if (!MimeMessage::isPlainAddress(*testRecipient)) {
            co_return error(400, "invalid_recipient", QStringLiteral("Enter a valid e-mail address."));
        }
        // The test proves the settings to the one who changes them; it is no way to mail anyone else.
        if (testRecipient->compare(m_store.emailOf(call.identity.userId()), Qt::CaseInsensitive) != 0) {
            co_return error(403, "not_own_address", QStringLiteral("A test e-mail can only be sent to your own address."));
        }
        QCoro::Task<HttpReply> sending = sendTest(*testRecipient);
        co_return co_await std::move(sending);
    }
    if (!isSupervisor(role)) {
        co_return error(403, "forbidden", QStringLiteral("Only supervisors can send booking confirmations."));
    }
    const std::optional<QString> bookingId =
        optionalText(call.body, "booking_id", "invalid_booking", QStringLiteral("A booking id is required."));
    // The default applies only when the member is absent. An explicit null is returned as null and
    // refused below as not boolean, unlike the text members, where null counts as absent.
    const Json skipSms = call.body.value("skip_sms", Json(false));
    // QUuid::fromString gives the null UUID for malformed text, so this one test refuses both bad
    // ids and the all-zero id before the database sees them.
    if (!bookingId || QUuid::fromString(*bookingId).isNull() || !skipSms.is_boolean()) {
        co_return error(400, "invalid_booking", QStringLiteral("A booking id is required."));
    }
    std::optional<ConfirmationBooking> booking = m_store.booking(*bookingId);
    if (!booking) {
        co_return error(404, "not_found", QStringLiteral("That booking does not exist."));
    }
    if (booking->bookingStatus != QLatin1String("confirmed")) {
        co_return error(409, "not_confirmed", QStringLiteral("This booking is not confirmed."));
    }
    const bool withSms = !skipSms.get<bool>();
    // The claim comes after every check because from here on the channels read 'sending' until
    // finish is called. A refusal placed after it would have to call finish too, or the booking
    // would stay blocked for later confirmations.
    if (!m_store.claim(booking->id, withSms)) {
        co_return error(409, "already_sending", QStringLiteral("This booking's confirmation is already being sent."));
    }
    QCoro::Task<HttpReply> confirming = confirm(std::move(*booking), withSms);
    co_return co_await std::move(confirming);
}

QCoro::Task<HttpReply> SendBookingConfirmationFunction::confirm(ConfirmationBooking booking, bool withSms) {
    // These starting values are what gets stored if an exception arrives before a channel has
    // ended. If the e-mail went out and the SMS then throws, email already holds its real outcome
    // and only the SMS is stored as interrupted.
    ChannelOutcome email = ChannelOutcome::failed(QStringLiteral("The confirmation was interrupted."));
    std::optional<ChannelOutcome> sms;
    if (withSms) {
        sms = email;
    }
    try {
        const QString companyName = m_store.companyName();
        QCoro::Task<ChannelOutcome> mailing = sendEmail(booking, companyName);
        email = co_await std::move(mailing);
        if (withSms) {
            QCoro::Task<ChannelOutcome> texting = sendSms(booking, companyName);
            sms = co_await std::move(texting);
        }
    } catch (...) {
        // Whatever stopped the sending, the channels do not stay 'sending'.
        m_store.finish(booking.id, email, sms);
        throw;
    }
    m_store.finish(booking.id, email, sms);
    // The status is 200 even when both channels failed; the caller has to read the outcome of each
    // channel.
    Json reply{{"reference", booking.reference.toStdString()}, {"email", email.json()}};
    if (sms) {
        reply["sms"] = sms->json();
    }
    co_return HttpReply::json(200, reply);
}

// The references point into the frame of confirm, which stays alive while it awaits this task. A
// caller that let the task outlive its arguments would leave them dangling across the waits.
QCoro::Task<ChannelOutcome> SendBookingConfirmationFunction::sendEmail(const ConfirmationBooking& booking,
                                                                       const QString& companyName) {
    if (booking.email.isEmpty()) {
        co_return ChannelOutcome::notSent(QStringLiteral("The booking has no e-mail address."));
    }
    const std::optional<ConfirmationStore::EmailTemplate> found = m_store.emailTemplate(booking.categoryId);
    if (!found) {
        co_return ChannelOutcome::notSent(QStringLiteral("No active e-mail template for this booking's category."));
    }
    const MergeTemplate::Values values = booking.emailValues(companyName);
    QStringList unfilled = MergeTemplate::unfilled(found->subject, values);
    // Keys missing in the subject come first, then those only the body lacks, so each is named
    // once. A subject lacking a and a body lacking b and a give "a, b".
    for (const QString& key : MergeTemplate::unfilled(found->bodyHtml, values)) {
        if (!unfilled.contains(key)) {
            unfilled.append(key);
        }
    }
    if (!unfilled.isEmpty()) {
        co_return ChannelOutcome::notSent(unfillable(QStringLiteral("e-mail"), unfilled));
    }
    MailMessage message;
    message.to = booking.email;
    // The subject is one header line: values go in as text, their line breaks as spaces.
    message.subject = MimeHeader::singleLine(MergeTemplate::render(found->subject, values));
    // Only the body gets escaped values. In the subject, which is plain text, the client would
    // read "&amp;" where the booking has "&".
    message.html = MergeTemplate::render(found->bodyHtml, MergeTemplate::htmlEscaped(values));
    message.cc = found->cc;
    message.bcc = found->bcc;
    // Files are loaded before mail opens its log row, so a missing or oversized attachment fails
    // the channel without leaving a row in the e-mail log.
    try {
        message.attachments = m_store.attachments(found->id);
    } catch (const MailError& failure) {
        co_return ChannelOutcome::failed(sentence(failure.message()));
    }
    QCoro::Task<ChannelOutcome> sending = mail(booking.id, std::move(message));
    co_return co_await std::move(sending);
}

QCoro::Task<ChannelOutcome> SendBookingConfirmationFunction::sendSms(const ConfirmationBooking& booking,
                                                                     const QString& companyName) {
    const std::optional<QString> body = m_store.smsTemplate(booking.categoryId);
    if (!body) {
        co_return ChannelOutcome::notSent(QStringLiteral("No active SMS template for this booking's category."));
    }
    const MergeTemplate::Values values = booking.smsValues(companyName);
    // Placeholders are checked before the number, so a booking that fails both tests is reported
    // with the placeholder reason.
    if (const QStringList unfilled = MergeTemplate::unfilled(*body, values); !unfilled.isEmpty()) {
        co_return ChannelOutcome::notSent(unfillable(QStringLiteral("SMS"), unfilled));
    }
    if (!PhoneNumberCheck::isDialable(booking.numberE164)) {
        co_return ChannelOutcome::notSent(QStringLiteral("The booking has no valid phone number."));
    }
    OutgoingSms sms;
    sms.userId = booking.agentId;
    sms.to = booking.numberE164;
    sms.body = MergeTemplate::render(*body, values);
    QCoro::Task<SmsSender::Outcome> sending = m_smsSender.send(std::move(sms));
    const SmsSender::Outcome outcome = co_await std::move(sending);
    switch (outcome.kind) {
    // A message the sender has only scheduled counts as sent for the confirmation.
    case SmsSender::Outcome::Kind::sent:
    case SmsSender::Outcome::Kind::scheduled:
        co_return ChannelOutcome::sent();
    case SmsSender::Outcome::Kind::noSender:
        co_return ChannelOutcome::notSent(QStringLiteral("No active company number to send the SMS from."));
    case SmsSender::Outcome::Kind::blocked:
    case SmsSender::Outcome::Kind::tooLong:
        co_return ChannelOutcome::notSent(outcome.detail);
    // These two leave the switch for the shared failed result below it, which passes on the
    // sender's detail. The cases above that end as not sent are those where no message went to the
    // provider.
    case SmsSender::Outcome::Kind::rejected:
    case SmsSender::Outcome::Kind::failed:
        break;
    }
    co_return ChannelOutcome::failed(outcome.detail);
}

QCoro::Task<ChannelOutcome> SendBookingConfirmationFunction::mail(std::optional<QString> bookingId, MailMessage message) {
    // The row is opened before the wait, so an attempt cut short still leaves a trace. It also has
    // to precede the send because message is moved away there and its address and subject can't be
    // read afterwards.
    const QString logId = m_store.startEmailLog(bookingId, message.to, message.subject);
    ChannelOutcome outcome = ChannelOutcome::sent();
    try {
        QCoro::Task<> sending = m_mailer.send(std::move(message));
        co_await std::move(sending);
    } catch (const MailError& failure) {
        const QString why = sentence(failure.message());
        // A MailError ends here as an outcome and does not reach the caller: not sent when the
        // mailer never tried, failed when it did.
        outcome = failure.wasNotAttempted() ? ChannelOutcome::notSent(why) : ChannelOutcome::failed(why);
    } catch (...) {
        // A database error while closing the row is swallowed so that it can't replace the
        // exception being handled. The throw below then passes on the original one, which confirm
        // needs to close its channels.
        try {
            m_store.finishEmailLog(logId, ChannelOutcome::failed(QStringLiteral("The attempt was interrupted.")));
        } catch (const DbError&) {
            // The start-up sweep ends the row.
        }
        throw;
    }
    m_store.finishEmailLog(logId, outcome);
    co_return outcome;
}

QCoro::Task<HttpReply> SendBookingConfirmationFunction::sendTest(QString recipient) {
    const QString companyName = m_store.companyName();
    MailMessage message;
    message.to = recipient;
    message.subject = companyName.isEmpty() ? QStringLiteral("Test e-mail") : QStringLiteral("Test e-mail from %1").arg(companyName);
    message.html = QStringLiteral("<p>This is a test e-mail. The outgoing mail settings work.</p>");
    // Without a booking id the attempt is logged as belonging to no booking, and no claim or
    // finish is involved.
    QCoro::Task<ChannelOutcome> sending = mail(std::nullopt, std::move(message));
    const ChannelOutcome outcome = co_await std::move(sending);
    // Any outcome but sent, including a mailer that is switched off, is answered with status 200
    // and the reason under "error".
    if (outcome.status != QLatin1String("sent")) {
        co_return HttpReply::json(200, Json{{"error", outcome.detail.toStdString()}});
    }
    co_return HttpReply::json(200, Json{{"status", "sent"}});
}

}  // namespace zelmo::gateway
