/*
 * Checks a request for a hand-made webhook event, has the dispatcher create the event and sends
 * it. The answer is 202 with the event's id and says nothing about delivery.
 */
#include "provider/event_send_endpoint.h"

namespace zelmo::telsim {

QCoro::Task<ProviderResponse> EventSendEndpoint::handle(ProviderRequest request) {
    const Json& body = request.json;
    const Json channel = body.is_object() ? body.value("channel", Json()) : Json();
    const Json type = body.is_object() ? body.value("event_type", Json()) : Json();
    // An absent payload becomes an empty object, but an explicit null stays null and is refused. A
    // body that is not an object leaves all three values null and fails the same check.
    const Json payload = body.is_object() ? body.value("payload", Json::object()) : Json();
    if ((channel != "voice" && channel != "sms") || !type.is_string() || type.get<std::string>().empty() ||
        !payload.is_object()) {
        co_return ProviderResponse::invalidBody(
            QStringLiteral("Expected {\"channel\": \"voice\" or \"sms\", \"event_type\": text, \"payload\": object}."));
    }
    WebhookEvent event = m_webhooks.newEvent(channel == "voice" ? WebhookChannel::voice : WebhookChannel::sms,
                                             QString::fromStdString(type.get<std::string>()), payload);
    // The id is copied first because the event is moved away on the next line.
    const QString id = event.id;
    m_webhooks.send(std::move(event));
    co_return ProviderResponse::data(Json{{"id", id.toStdString()}}, 202);
}

}  // namespace zelmo::telsim
