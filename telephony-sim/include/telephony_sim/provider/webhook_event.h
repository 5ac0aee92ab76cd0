#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo::telsim {

// Which of the gateway's webhook functions an event goes to.
enum class WebhookChannel { voice, sms };

// One event for the gateway, sent as {"data": {"id", "event_type", "occurred_at", "payload"}}.
struct WebhookEvent {
    QString id;  // unique; the gateway treats a repeated id as already handled
    WebhookChannel channel = WebhookChannel::voice;
    QString eventType;  // e.g. "call.initiated", "message.received"
    QString occurredAt;
    Json payload = Json::object();

    Json envelope() const;
};

}  // namespace zelmo::telsim
