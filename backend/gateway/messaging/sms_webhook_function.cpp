/*
 * Turns the provider's message events into rows of sms_logs and sms_threads. A received message
 * first gets its conversation, because the log row needs that id, and is then stored and checked
 * for opt-out words. Sent and finalized events go to statusChanged, which finds our row by the
 * provider's message id. The small readers at the top give empty text for a field that is missing
 * or of another type, and the callers decide whether that ends the work or is stored as a gap. All
 * writes share the transaction passed in.
 */
#include "messaging/sms_webhook_function.h"

#include "messaging/sms_opt_outs.h"
#include "messaging/sms_send_request.h"
#include "messaging/sms_threads.h"
#include "records/phone_number_check.h"

#include <sms/sms_segments.h>

namespace zelmo::gateway {
namespace {

QString textAt(const Json& object, const char* key) {
    const auto found = object.is_object() ? object.find(key) : object.end();
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// The provider names numbers as {"phone_number"} objects; "to" is a list of them.
QString numberAt(const Json& payload, const char* key) {
    const auto found = payload.find(key);
    if (found == payload.end()) {
        return {};
    }
    // A list gives its first entry and an object is read directly. An empty list is passed on as
    // it is, and textAt reads it as empty text because it is not an object.
    return textAt(found->is_array() && !found->empty() ? found->front() : *found, "phone_number");
}

// The top-level status counts only when there is no recipient list or it is empty. A first
// recipient without a status gives empty text, not the fallback.
QString firstRecipientStatus(const Json& payload) {
    const auto to = payload.find("to");
    if (to != payload.end() && to->is_array() && !to->empty()) {
        return textAt(to->front(), "status");
    }
    return textAt(payload, "status");
}

// Gives a JSON array in every case, "[]" when there is no media, so the jsonb cast has valid
// input.
QByteArray mediaJson(const Json& payload) {
    Json urls = Json::array();
    const auto media = payload.find("media");
    if (media != payload.end() && media->is_array()) {
        for (const Json& item : *media) {
            const QString url = textAt(item, "url");
            if (!url.isEmpty()) {
                urls.push_back(url.toStdString());
            }
        }
    }
    return QByteArray::fromStdString(urls.dump());
}

QString carrierError(const Json& payload) {
    const auto errors = payload.find("errors");
    if (errors != payload.end() && errors->is_array() && !errors->empty()) {
        // The first of the two that is not empty wins. The fixed sentence below covers a failure
        // that brings neither, so the error text is never blank.
        for (const char* key : {"detail", "title"}) {
            const QString text = textAt(errors->front(), key);
            if (!text.isEmpty()) {
                return text;
            }
        }
    }
    return QStringLiteral("The carrier did not deliver the message.");
}

std::optional<QByteArray> orNull(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QByteArray>(text.toUtf8());
}

}  // namespace

void SmsWebhookFunction::handleEvent(Transaction& tx, const WebhookEvent& event) {
    if (event.type == QLatin1String("message.received")) {
        received(tx, event.payload);
    } else if (event.type == QLatin1String("message.sent") || event.type == QLatin1String("message.finalized")) {
        statusChanged(tx, event);
    }
}

void SmsWebhookFunction::received(Transaction& tx, const Json& payload) {
    const QString from = numberAt(payload, "from");
    const QString to = numberAt(payload, "to");
    if (!PhoneNumberCheck::isE164(from) || !PhoneNumberCheck::isE164(to)) {
        return;  // nothing to file it under (a short code, a hidden sender)
    }
    const QString body = textAt(payload, "text");
    const SmsThreads::Thread thread = SmsThreads::inbound(tx, to, from, body);
    SqlParams params;
    // The list is evaluated in order, so columns[0] to columns[7] match %1 to %8 in the statement;
    // a new value has to go in at the same place in both. An empty provider id becomes null, so
    // that messages without one do not share an empty text as their id.
    const QString columns[] = {
        params.add(thread.id),
        params.add(thread.contactId ? std::optional<QByteArray>(thread.contactId->toUtf8()) : std::nullopt),
        params.add(from),
        params.add(to),
        params.add(body),
        params.add(QString::number(SmsSegments::count(body).count)),
        params.add(std::optional<QByteArray>(mediaJson(payload))),
        params.add(orNull(textAt(payload, "id"))),
    };
    tx.exec(QStringLiteral("insert into public.sms_logs (thread_id, contact_id, direction, from_number, to_number, body, status, "
                           "                            segments, media_urls, provider_message_id, delivered_at) "
                           "values (%1::uuid, %2::uuid, 'inbound', %3, %4, %5, 'delivered', %6::int, %7::jsonb, %8, now()) "
                           "on conflict (provider_message_id) do nothing")
                .arg(columns[0], columns[1], columns[2], columns[3], columns[4], columns[5], columns[6], columns[7]),
            params);
    // Runs after the insert, so a STOP is still kept as a message of the conversation.
    SmsOptOuts::apply(tx, from, body);
}

// Compares the ranks inside the update itself, so the check and the change are one step. If
// delivered (3) arrives before sent (2), it fills sent_at as well, and the late sent then fails 3
// < 2 and changes nothing. delivered and delivery_failed both rank 3, so whichever comes first
// stays.
void SmsWebhookFunction::statusChanged(Transaction& tx, const WebhookEvent& event) {
    const QString providerId = textAt(event.payload, "id");
    // Holds for message.sent as it is; only a finalized event looks at what the carrier said.
    QString status = QStringLiteral("sent");
    if (event.type == QLatin1String("message.finalized")) {
        const QString carrier = firstRecipientStatus(event.payload);
        if (carrier == QLatin1String("delivered")) {
            status = QStringLiteral("delivered");
        } else if (carrier == QLatin1String("delivery_failed") || carrier == QLatin1String("sending_failed")) {
            status = QStringLiteral("delivery_failed");
        } else {
            return;  // "delivery_unconfirmed" and the like leave it where it is
        }
    }
    if (providerId.isEmpty()) {
        return;
    }
    SqlParams params;
    const QString id = params.add(providerId);
    const QString state = params.add(status);
    // A missing event time becomes null, and the statement then falls back to now().
    const QString at = params.add(orNull(event.occurredAt));
    const QString error = params.add(status == QLatin1String("delivery_failed") ? carrierError(event.payload) : QString());
    // States rank queued < sending < sent < (delivered | delivery_failed | rejected); a row only moves up.
    tx.exec(QStringLiteral("update public.sms_logs set status = %2::text, "
                           "  sent_at = case when %2::text = 'delivery_failed' then sent_at "
                           "                 else coalesce(sent_at, %3::timestamptz, now()) end, "
                           "  delivered_at = case when %2::text = 'delivered' then coalesce(%3::timestamptz, now()) else delivered_at end, "
                           "  error_message = case when %2::text = 'delivery_failed' then %4::text else error_message end "
                           "where provider_message_id = %1::text and direction = 'outbound' "
                           "  and (case status when 'queued' then 0 when 'sending' then 1 when 'sent' then 2 else 3 end) "
                           "    < (case %2::text when 'sent' then 2 else 3 end)")
                .arg(id, state, at, error),
            params);
}

}  // namespace zelmo::gateway
