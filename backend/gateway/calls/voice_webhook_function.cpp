#include "calls/voice_webhook_function.h"

#include "calls/call_log_store.h"
#include "calls/call_request.h"

#include <QRegularExpression>

#include <functional>

namespace zelmo::gateway {
namespace {

std::optional<QString> text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? std::optional(QString::fromStdString(it->get<std::string>())) : std::nullopt;
}

std::optional<QString> timestamp(const std::optional<QString>& value) {
    const auto at = value ? CallRequest::parseTimestamp(*value) : std::nullopt;
    return at ? std::optional(at->toString(Qt::ISODateWithMs)) : std::nullopt;
}

// The softphone's client state: base64 of {"client_call_id": "<uuid>"}.
std::optional<QString> clientCallId(const std::optional<QString>& clientState) {
    if (!clientState || clientState->size() > 1024) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(clientState->toLatin1());
    if (!decoded) {
        return std::nullopt;
    }
    const Json state = Json::parse(decoded.decoded.begin(), decoded.decoded.end(), nullptr, false);
    const auto id = state.is_object() ? text(state, "client_call_id") : std::nullopt;
    return id && CallRequest::isUuid(*id) ? id : std::nullopt;
}

bool isCause(const QString& value) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z_]{1,64}$"));
    return pattern.match(value).hasMatch();
}

}  // namespace

Json VoiceWebhookFunction::normalized(const WebhookEvent& event) {
    const Json& payload = event.payload;
    Json result{{"event_type", event.type.toStdString()}};
    const auto keep = [&result](const char* key, const std::optional<QString>& value, const std::function<bool(const QString&)>& valid) {
        if (value && valid(*value)) {
            result[key] = value->toStdString();
        }
    };
    for (const char* key : {"call_control_id", "call_leg_id", "call_session_id"}) {
        keep(key, text(payload, key), CallRequest::isProviderId);
    }
    keep("from", text(payload, "from"), CallRequest::isE164);
    keep("to", text(payload, "to"), CallRequest::isE164);
    keep("direction", text(payload, "direction"),
         [](const QString& d) { return d == QLatin1String("incoming") || d == QLatin1String("outgoing"); });
    keep("hangup_cause", text(payload, "hangup_cause"), isCause);
    const auto any = [](const QString&) { return true; };
    keep("start_time", timestamp(text(payload, "start_time")), any);
    keep("end_time", timestamp(text(payload, "end_time")), any);
    keep("occurred_at", timestamp(event.occurredAt), any);
    keep("client_call_id", clientCallId(text(payload, "client_state")), any);
    return result;
}

void VoiceWebhookFunction::handleEvent(Transaction& tx, const WebhookEvent& event) {
    CallLogStore::applyEvent(tx, normalized(event));
}

}  // namespace zelmo::gateway
