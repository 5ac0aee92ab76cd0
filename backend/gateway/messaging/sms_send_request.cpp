/*
 * Checks the JSON body of a send request member by member and builds the OutgoingSms that
 * SmsSender takes. The first member that fails ends the parse with a FunctionFailure carrying a
 * code and a text to show, so no half-checked message gets out. Whether the user may use the
 * sender number, and whether the recipient may be texted, is decided later, when the message is
 * stored.
 */
#include "messaging/sms_send_request.h"

#include "functions/function_failure.h"
#include "records/phone_number_check.h"

#include <sms/sms_segments.h>

#include <QUrl>

namespace zelmo::gateway {
namespace {

// A text member; nothing when absent or null; a refusal when of another kind.
std::optional<QString> optionalText(const Json& body, const char* key, const char* code, const char* message) {
    const auto found = body.find(key);
    if (found == body.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        throw FunctionFailure::badInput(code, QString::fromUtf8(message));
    }
    return QString::fromStdString(found->get<std::string>());
}

// A single bad entry refuses the whole list; an absent or null member gives an empty one.
QStringList mediaUrls(const Json& body) {
    const char* message = "Media links must be web addresses (https://…).";
    const auto found = body.find("media_urls");
    if (found == body.end() || found->is_null()) {
        return {};
    }
    if (!found->is_array()) {
        throw FunctionFailure::badInput("invalid_media", QString::fromUtf8(message));
    }
    QStringList urls;
    for (const Json& item : *found) {
        // An entry that is not a string becomes an empty URL, which QUrl calls invalid, so it gets
        // the same refusal as a malformed address.
        const QUrl url(item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString(), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
            url.host().isEmpty()) {
            throw FunctionFailure::badInput("invalid_media", QString::fromUtf8(message));
        }
        urls << url.toString(QUrl::FullyEncoded);
    }
    return urls;
}

}  // namespace

OutgoingSms SmsSendRequest::parse(const Json& body, const QString& userId, const QDateTime& now) {
    if (!body.is_object()) {
        throw FunctionFailure::badInput("invalid_body", QStringLiteral("The request must be a JSON object."));
    }
    OutgoingSms sms;
    sms.userId = userId;
    const char* badNumber = "Enter the recipient's number in international format, like +12125550123.";
    // A missing or null number becomes an empty string here and is left to the E.164 check to
    // refuse.
    sms.to = optionalText(body, "to", "invalid_number", badNumber).value_or(QString());
    if (!PhoneNumberCheck::isE164(sms.to)) {
        throw FunctionFailure::badInput("invalid_number", QString::fromUtf8(badNumber));
    }
    if (!PhoneNumberCheck::isDialable(sms.to)) {
        throw FunctionFailure::badInput("invalid_number", QStringLiteral("Not a dialable number: %1 is no valid phone number.").arg(sms.to));
    }
    sms.body = optionalText(body, "body", "empty_body", "Type a message to send.").value_or(QString());
    // Trimming serves this test only; the text is sent as typed, with its outer spaces.
    if (sms.body.trimmed().isEmpty()) {
        throw FunctionFailure::badInput("empty_body", QStringLiteral("Type a message to send."));
    }
    if (!SmsSegments::fits(sms.body)) {
        throw FunctionFailure::badInput("too_long", QString::fromUtf8(SmsSegments::kTooLong));
    }
    const std::optional<QString> from =
        optionalText(body, "from_number", "invalid_sender", "The number to send from must be a phone number.");
    // A blank sender stays unset, which makes SmsSenderChoice pick a number instead of looking for
    // an empty one.
    if (from && !from->trimmed().isEmpty()) {
        sms.fromNumber = from->trimmed();
    }
    sms.mediaUrls = mediaUrls(body);
    const char* badTime = "The scheduled time is not a valid date and time.";
    if (const std::optional<QString> at = optionalText(body, "scheduled_for", "invalid_schedule", badTime)) {
        const QDateTime time = QDateTime::fromString(*at, Qt::ISODateWithMs);
        if (!time.isValid()) {
            throw FunctionFailure::badInput("invalid_schedule", QString::fromUtf8(badTime));
        }
        // The comparison is strict: 60 seconds ahead leaves sendAt unset and the message goes out
        // at once, 61 seconds ahead schedules it. A time in the past gives a negative difference
        // and is sent at once as well.
        if (now.secsTo(time) > kScheduleSlackSeconds) {
            sms.sendAt = time.toUTC();
        }
    }
    return sms;
}

}  // namespace zelmo::gateway
