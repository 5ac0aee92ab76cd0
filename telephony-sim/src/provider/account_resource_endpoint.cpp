/*
 * Serves three kinds of account resource through one handler. The kind picks a Shape, which
 * supplies the route, the collection to search and the fields to fill in on the reply.
 */
#include "provider/account_resource_endpoint.h"

namespace zelmo::telsim {
namespace {

struct Shape {
    const char* collection;
    const char* recordType;
    const char* webhookKey;  // null when the resource has no webhook
    WebhookChannel channel;
};

Shape shapeOf(AccountResourceEndpoint::Kind kind) {
    switch (kind) {
    case AccountResourceEndpoint::Kind::credentialConnection:
        return {"credential_connections", "credential_connection", "webhook_event_url", WebhookChannel::voice};
    case AccountResourceEndpoint::Kind::messagingProfile:
        return {"messaging_profiles", "messaging_profile", "webhook_url", WebhookChannel::sms};
    case AccountResourceEndpoint::Kind::outboundVoiceProfile:
        break;
    }
    // Outbound voice profiles end up here. Their channel is never read, because the null
    // webhookKey skips the webhook step.
    return {"outbound_voice_profiles", "outbound_voice_profile", nullptr, WebhookChannel::voice};
}

}  // namespace

QString AccountResourceEndpoint::route() const {
    return QStringLiteral("/v2/%1/:id").arg(QLatin1String(shapeOf(m_kind).collection));
}

QCoro::Task<ProviderResponse> AccountResourceEndpoint::handle(ProviderRequest request) {
    const Shape shape = shapeOf(m_kind);
    const std::string id = request.arguments.value(0).toStdString();
    const Json entries = m_account.data().value(shape.collection, Json::object());
    if (!entries.is_object() || !entries.contains(id) || !entries[id].is_object()) {
        co_return ProviderResponse::notFound();
    }
    // Works on a copy, so the added fields reach the reply but not the account's state.
    Json resource = entries[id];
    resource["id"] = id;
    resource["record_type"] = shape.recordType;
    // A missing key and an explicit null are treated alike. If the dispatcher has no URL for the
    // channel either, the field is shown as null.
    if (shape.webhookKey && resource.value(shape.webhookKey, Json()).is_null()) {
        const QString url = m_webhooks.urlFor(shape.channel);
        resource[shape.webhookKey] = url.isEmpty() ? Json() : Json(url.toStdString());
    }
    co_return ProviderResponse::data(std::move(resource));
}

}  // namespace zelmo::telsim
