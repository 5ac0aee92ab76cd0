#pragma once

#include "telephony_sim/provider/message_events.h"
#include "telephony_sim/provider/message_outbox.h"
#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

// POST /v2/messages {"from", "to" (E.164 numbers), "text", "media_urls" (optional)}: sends a text
// message. Answers the message ("id", "from", "to" with its "queued" state, "text", "parts" and
// "encoding" as carriers bill them, "cost"), and its events follow (MessageEvents). Refusals come
// in the provider's "errors" shape: 422 for a number that is no E.164 number, a blank text or one
// over 10 parts, or the status a test scripted (MessageOutbox). Every send is recorded, refused ones too.
class MessageSendEndpoint final : public ProviderEndpoint {
public:
    static constexpr int kMaxParts = 10;

    MessageSendEndpoint(MessageOutbox& outbox, MessageEvents& events) : m_outbox(outbox), m_events(events) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override { return QStringLiteral("/v2/messages"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    MessageOutbox& m_outbox;
    MessageEvents& m_events;
};

}  // namespace zelmo::telsim
