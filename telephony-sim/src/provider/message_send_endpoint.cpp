/*
 * Handles a request to send a text message: it reads the fields, applies a scripted refusal if one
 * is queued, validates, prices and records the message. Refused messages are recorded too, with
 * the status that was answered. An accepted one gets an id and a cost and is passed to the message
 * events, which report on it later.
 */
#include "provider/message_send_endpoint.h"

#include <sms/sms_segments.h>

#include <QRegularExpression>
#include <QUuid>

namespace zelmo::telsim {
namespace {

// What one part costs, in US dollars.
constexpr double kPartPrice = 0.004;

// A missing field or one of the wrong type reads as empty text, which the checks in handle() then
// refuse.
QString textAt(const Json& body, const char* key) {
    const auto found = body.is_object() ? body.find(key) : body.end();
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

QStringList mediaAt(const Json& body) {
    QStringList urls;
    const auto found = body.is_object() ? body.find("media_urls") : body.end();
    if (found != body.end() && found->is_array()) {
        for (const Json& url : *found) {
            // Entries that are not text are skipped without refusing the request.
            if (url.is_string()) {
                urls << QString::fromStdString(url.get<std::string>());
            }
        }
    }
    return urls;
}

// Accepts a plus sign and 7 to 15 digits, the first of them not 0: "+12125550100" fits with 11
// digits, while "2125550100" lacks the plus.
bool isE164(const QString& number) {
    static const QRegularExpression e164(QStringLiteral("^\\+[1-9][0-9]{6,14}$"));
    return e164.match(number).hasMatch();
}

Json messageJson(const MessageOutbox::Message& message) {
    return Json{{"record_type", "message"},
                {"id", message.id.toStdString()},
                {"direction", "outbound"},
                {"type", message.mediaUrls.isEmpty() ? "SMS" : "MMS"},
                {"from", Json{{"phone_number", message.from.toStdString()}}},
                {"to", Json::array({Json{{"phone_number", message.to.toStdString()}, {"status", "queued"}}})},
                {"text", message.text.toStdString()},
                {"parts", message.parts},
                {"encoding", message.encoding.toStdString()},
                {"cost", Json{{"amount", message.cost.toStdString()}, {"currency", "USD"}}}};
}

}  // namespace

QCoro::Task<ProviderResponse> MessageSendEndpoint::handle(ProviderRequest request) {
    MessageOutbox::Message message;
    message.from = textAt(request.json, "from");
    message.to = textAt(request.json, "to");
    message.text = textAt(request.json, "text");
    message.mediaUrls = mediaAt(request.json);
    // Counted before the checks so that the record of a refused message also has its parts and
    // encoding.
    const SmsSegments::Result counted = SmsSegments::count(message.text);
    message.parts = counted.count;
    message.encoding = counted.unicode ? QStringLiteral("UCS-2") : QStringLiteral("GSM-7");
    // Records a copy while id and cost are still empty, which is how the outbox marks a refusal.
    // It must therefore not be called once those are set or the message has been moved.
    const auto refuse = [&](int status, const char* code, const char* title, const QString& detail) {
        message.status = status;
        m_outbox.record(message);
        return ProviderResponse::error(status, code, title, detail);
    };
    // A scripted status is used up by each request, even one that would fail validation. One from
    // 200 to 299 only lets the request go on to the normal checks, so a bad number still gets 422.
    if (const std::optional<int> scripted = m_outbox.takeScriptedStatus(); scripted && (*scripted < 200 || *scripted > 299)) {
        co_return refuse(*scripted, "40300", "Message refused", QStringLiteral("The destination number cannot receive this message."));
    }
    if (!isE164(message.to)) {
        co_return refuse(422, "40310", "Invalid 'to' address", QStringLiteral("The 'to' number is not a valid E.164 phone number."));
    }
    if (!isE164(message.from)) {
        co_return refuse(422, "40305", "Invalid 'from' address", QStringLiteral("The 'from' number is not a valid E.164 phone number."));
    }
    // Applies to messages with media as well. Trimming is for the test alone; the text is kept as
    // sent.
    if (message.text.trimmed().isEmpty()) {
        co_return refuse(422, "10015", "Invalid value for text", QStringLiteral("The text must not be blank."));
    }
    if (message.parts > kMaxParts) {
        co_return refuse(422, "40317", "Message too long",
                         QStringLiteral("The message takes %1 parts; at most %2 are sent.").arg(message.parts).arg(kMaxParts));
    }
    message.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.status = 200;
    // Three parts cost 3 × 0.004, written with four decimals as "0.0120". Media does not change
    // the price.
    message.cost = QString::number(kPartPrice * message.parts, 'f', 4);
    // The message is moved from here, so the code below uses the recorded one. Recording must come
    // before taken(), whose later report looks the message up by id in the outbox.
    const MessageOutbox::Message& recorded = m_outbox.record(std::move(message));
    const Json answer = messageJson(recorded);
    m_events.taken(recorded.id);
    co_return ProviderResponse::data(answer);
}

}  // namespace zelmo::telsim
