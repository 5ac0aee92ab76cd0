/*
 * Takes a webhook delivery through four steps: check and unpack it, look up its id, prepare the
 * event, then record and handle it in one transaction. The early lookup only spares repeated
 * preparation; the insert in record decides which delivery counts as the first. A throw before
 * that insert leaves no row for the id, so the same event can be delivered again.
 */
#include "functions/webhook_function.h"

#include "functions/webhook_signature.h"

namespace zelmo::gateway {
namespace {

// Yields an empty string both for an absent key and for a value that is not a string, so accept
// can test required fields with isEmpty alone.
QString text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

QCoro::Task<HttpReply> WebhookFunction::invoke(FunctionCall call) {
    auto accepted = accept(call);
    if (auto* refused = std::get_if<HttpReply>(&accepted)) {
        co_return std::move(*refused);
    }
    WebhookEvent event = std::get<WebhookEvent>(std::move(accepted));
    if (seen(event.id)) {
        co_return duplicate();
    }
    // The event lives in this coroutine's frame, so the reference prepareEvent takes stays valid
    // while it is suspended. No transaction is open during the wait.
    QCoro::Task<> preparing = prepareEvent(event);
    co_await std::move(preparing);
    co_return record(event);
}

QCoro::Task<> WebhookFunction::prepareEvent(WebhookEvent&) {
    co_return;
}

void WebhookFunction::handleEvent(Transaction&, const WebhookEvent&) {}

std::variant<WebhookEvent, HttpReply> WebhookFunction::accept(const FunctionCall& call) const {
    const auto key = m_secrets.read(SecretStore::kTelnyxWebhookKey);
    if (!key) {
        return error(503, "webhook_not_configured", QStringLiteral("Webhook deliveries are not configured."));
    }
    // The check covers the raw body bytes, not the parsed JSON, and comes before any field of the
    // event is read.
    if (!WebhookSignature::verify(*key, call.request.header("telnyx-timestamp"),
                                  call.request.header("telnyx-signature-hmac-sha256"), call.request.body,
                                  m_clock.now().toSecsSinceEpoch())) {
        return error(401, "invalid_signature", QStringLiteral("The webhook signature is missing, wrong or stale."));
    }
    const auto data = call.body.find("data");
    if (data == call.body.end() || !data->is_object()) {
        return error(400, "invalid_event", QStringLiteral("The event has no data object."));
    }
    const auto payload = data->find("payload");
    // A missing payload becomes an empty object and passes, while one of another type, such as a
    // string, is refused below. A missing occurred_at is left empty and accepted.
    WebhookEvent event{text(*data, "id"), text(*data, "event_type"), text(*data, "occurred_at"),
                       payload == data->end() ? Json::object() : *payload, {}};
    if (event.id.isEmpty() || event.type.isEmpty() || !event.payload.is_object()) {
        return error(400, "invalid_event", QStringLiteral("The event needs an id, an event type and a payload object."));
    }
    return event;
}

// A redelivery is answered before anything is prepared for it again.
bool WebhookFunction::seen(const QString& eventId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult found = tx.exec(
        QStringLiteral("select 1 from internal.webhook_events where event_id = %1").arg(params.add(eventId)), params);
    tx.commit();
    return found.rows() > 0;
}

HttpReply WebhookFunction::record(const WebhookEvent& event) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const PgResult recorded = tx.exec(
        QStringLiteral("insert into internal.webhook_events (event_id, function, event_type) values (%1, %2, %3) "
                       "on conflict (event_id) do nothing")
            .arg(params.add(event.id), params.add(m_name), params.add(event.type)),
        params);
    // No affected row means another delivery of this id was recorded after seen looked, for
    // instance while prepareEvent was awaited. Returning here keeps handleEvent from running
    // twice.
    if (recorded.affectedRows() == 0) {
        return duplicate();
    }
    handleEvent(tx, event);
    tx.commit();
    return HttpReply::json(200, Json{{"received", true}});
}

HttpReply WebhookFunction::duplicate() {
    return HttpReply::json(200, Json{{"received", true}, {"duplicate", true}});
}

}  // namespace zelmo::gateway
