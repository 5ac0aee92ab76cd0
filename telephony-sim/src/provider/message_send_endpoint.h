#pragma once

#include "telephony_sim/provider/message_outbox.h"
#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

// POST /v2/messages {"from", "to" (E.164 numbers), "text"}: sends a text message. Answers the
// message ("id", "from", "to" with its "queued" state, "text"), 422 when the body does not fit, or
// the status a test scripted for it (MessageOutbox). Every send is recorded, refused ones too.
class MessageSendEndpoint final : public ProviderEndpoint {
public:
    explicit MessageSendEndpoint(MessageOutbox& outbox) : m_outbox(outbox) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override { return QStringLiteral("/v2/messages"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    MessageOutbox& m_outbox;
};

}  // namespace zelmo::telsim
