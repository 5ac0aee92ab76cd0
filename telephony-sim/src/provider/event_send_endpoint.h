#pragma once

#include "telephony_sim/provider/provider_endpoint.h"
#include "telephony_sim/provider/webhook_dispatcher.h"

namespace zelmo::telsim {

// POST /provider/events {"channel": "voice" | "sms", "event_type", "payload" (an object)}: sends one
// event to the gateway (delivery and retries go on after the answer) and answers
// {"data": {"id"}}.
class EventSendEndpoint final : public ProviderEndpoint {
public:
    explicit EventSendEndpoint(WebhookDispatcher& webhooks) : m_webhooks(webhooks) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override { return QStringLiteral("/provider/events"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    WebhookDispatcher& m_webhooks;
};

}  // namespace zelmo::telsim
