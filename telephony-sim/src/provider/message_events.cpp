/*
 * Produces the webhook events that tell how a text message fares. An accepted outbound message is
 * announced through taken(), which after a delay sends "sent" and then "delivered" by itself.
 * report() sends one chosen status at once and cancels that automatic pair if it has not begun.
 * receive() makes up an inbound message, which is not put in the outbox. The set m_automatic holds
 * the ids still waiting for their automatic reports.
 */
#include "telephony_sim/provider/message_events.h"

#include <sms/sms_segments.h>

#include <QUuid>

namespace zelmo::telsim {
namespace {

Json numberJson(const QString& number) {
    return Json{{"phone_number", number.toStdString()}};
}

Json mediaJson(const QStringList& urls) {
    Json media = Json::array();
    for (const QString& url : urls) {
        media.push_back(Json{{"url", url.toStdString()}});
    }
    return media;
}

}  // namespace

MessageEvents::MessageEvents(MessageOutbox& outbox, WebhookDispatcher& webhooks, Clock& clock)
    : m_outbox(outbox), m_webhooks(webhooks), m_clock(clock) {}

MessageEvents::~MessageEvents() {
    *m_alive = false;
}

// The id must be in the set before the coroutine starts, because reportLater() gives up when it
// can't remove it.
void MessageEvents::taken(const QString& messageId) {
    m_automatic.insert(messageId);
    reportLater(messageId);  // runs on by itself
}

// The id is taken by value because the coroutine outlives the caller's reference. The weak
// pointer, taken before the first wait, shows afterwards whether this object still exists.
QCoro::Task<> MessageEvents::reportLater(QString messageId) {
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_clock.sleep(m_delay);
    // expired() must be tested first, as a destroyed object has no m_automatic to read. Removing
    // the id also claims the message: if report() took it during the delay, remove() returns false
    // and nothing is sent.
    if (alive.expired() || !m_automatic.remove(messageId)) {
        co_return;
    }
    const MessageOutbox::Message* message = m_outbox.find(messageId);
    if (!message) {
        co_return;
    }
    // The copy keeps the message usable across the next wait, whatever happens to the outbox
    // meanwhile.
    const MessageOutbox::Message copy = *message;
    // The final event follows the first attempt at the "sent" one, as the provider orders them.
    QCoro::Task<bool> sending = m_webhooks.sendRetryingLater(event(copy, QStringLiteral("sent"), {}));
    // The result is not looked at, so "delivered" follows even when it is false. The object may be
    // gone after this wait too, hence the second check.
    co_await std::move(sending);
    if (!alive.expired()) {
        m_webhooks.send(event(copy, QStringLiteral("delivered"), {}));  // retries go on by themselves
    }
}

// Returns false, with nothing sent, for an unknown id or a status other than the three named here.
// A refused message has no id and so can't be reported on.
bool MessageEvents::report(const QString& messageId, const QString& status, const QString& error) {
    const MessageOutbox::Message* message = m_outbox.find(messageId);
    if (!message || (status != QLatin1String("sent") && status != QLatin1String("delivered") &&
                     status != QLatin1String("delivery_failed"))) {
        return false;
    }
    // Even a hand-made "sent" cancels the whole automatic pair, so "delivered" must then be
    // reported by hand as well.
    m_automatic.remove(messageId);
    const QString why = error.isEmpty() && status == QLatin1String("delivery_failed")
                            ? QStringLiteral("The carrier could not deliver the message.")
                            : error;
    m_webhooks.send(event(*message, status, why));  // retries go on by themselves
    return true;
}

// The error text is used for "delivery_failed" alone; with other statuses "errors" is an empty
// array.
WebhookEvent MessageEvents::event(const MessageOutbox::Message& message, const QString& status, const QString& error) const {
    Json errors = Json::array();
    if (status == QLatin1String("delivery_failed")) {
        errors.push_back(Json{{"code", "40001"}, {"title", "Delivery failed"}, {"detail", error.toStdString()}});
    }
    Json to = numberJson(message.to);
    to["status"] = status.toStdString();
    const Json payload{{"record_type", "message"},
                       {"id", message.id.toStdString()},
                       {"direction", "outbound"},
                       {"type", message.mediaUrls.isEmpty() ? "SMS" : "MMS"},
                       {"from", numberJson(message.from)},
                       {"to", Json::array({to})},
                       {"text", message.text.toStdString()},
                       {"media", mediaJson(message.mediaUrls)},
                       {"parts", message.parts},
                       {"encoding", message.encoding.toStdString()},
                       {"cost", {{"amount", message.cost.toStdString()}, {"currency", "USD"}}},
                       {"errors", errors}};
    // "delivered" and "delivery_failed" share one event type, so the receiver tells them apart by
    // the status inside "to".
    const QString type = status == QLatin1String("sent") ? QStringLiteral("message.sent") : QStringLiteral("message.finalized");
    return m_webhooks.newEvent(WebhookChannel::sms, type, payload);
}

QString MessageEvents::receive(const QString& from, const QString& to, const QString& text, const QStringList& mediaUrls) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Parts and encoding are counted here, whereas an outbound message brings the values stored
    // when it was sent.
    const SmsSegments::Result counted = SmsSegments::count(text);
    Json recipient = numberJson(to);
    recipient["status"] = "webhook_delivered";
    const Json payload{{"record_type", "message"},
                       {"id", id.toStdString()},
                       {"direction", "inbound"},
                       {"type", mediaUrls.isEmpty() ? "SMS" : "MMS"},
                       {"from", numberJson(from)},
                       {"to", Json::array({recipient})},
                       {"text", text.toStdString()},
                       {"media", mediaJson(mediaUrls)},
                       {"parts", counted.count},
                       {"encoding", counted.unicode ? "UCS-2" : "GSM-7"}};
    m_webhooks.send(m_webhooks.newEvent(WebhookChannel::sms, QStringLiteral("message.received"), payload));
    return id;
}

}  // namespace zelmo::telsim
