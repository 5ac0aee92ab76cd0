#pragma once

#include "telephony_sim/provider/provider_account.h"
#include "telephony_sim/provider/provider_endpoint.h"
#include "telephony_sim/provider/webhook_dispatcher.h"

namespace zelmo::telsim {

// GET /v2/credential_connections/:id, /v2/messaging_profiles/:id and /v2/outbound_voice_profiles/:id:
// one entry of the account's "credential_connections", "messaging_profiles" or
// "outbound_voice_profiles" ({"<id>": {…}}) with its "id" and "record_type"; 404 for another id. A
// connection without its own "webhook_event_url", and a messaging profile without "webhook_url",
// show where the stand-in sends their events (the gateway's voice and SMS webhooks).
class AccountResourceEndpoint final : public ProviderEndpoint {
public:
    enum class Kind { credentialConnection, messagingProfile, outboundVoiceProfile };

    AccountResourceEndpoint(Kind kind, const ProviderAccount& account, const WebhookDispatcher& webhooks)
        : m_kind(kind), m_account(account), m_webhooks(webhooks) {}

    QString method() const override { return QStringLiteral("GET"); }
    QString route() const override;
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    Kind m_kind;
    const ProviderAccount& m_account;
    const WebhookDispatcher& m_webhooks;
};

}  // namespace zelmo::telsim
