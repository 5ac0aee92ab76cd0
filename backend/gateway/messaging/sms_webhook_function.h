#pragma once

#include "functions/webhook_function.h"

namespace zelmo::gateway {

// "telnyx-sms-webhook": the provider's text-message events.
// - "message.received": the message joins its conversation (found or made), which counts it unread
//   and shows it as its latest. A body that is only STOP, STOPALL, UNSUBSCRIBE, CANCEL, END or QUIT
//   opts the sender's number out of texts (contacts holding it too); START or UNSTOP opts it back in.
// - "message.sent" and "message.finalized" move our message forward only: sending → sent →
//   delivered, or delivery_failed with the carrier's error; a late or repeated event never moves it
//   back. Events for messages we do not know change nothing.
class SmsWebhookFunction final : public WebhookFunction {
public:
    SmsWebhookFunction(PgConnection& connection, const SecretStore& secrets, Clock& clock)
        : WebhookFunction(QStringLiteral("telnyx-sms-webhook"), connection, secrets, clock) {}

protected:
    void handleEvent(Transaction& tx, const WebhookEvent& event) override;

private:
    static void received(Transaction& tx, const Json& payload);
    static void statusChanged(Transaction& tx, const WebhookEvent& event);
};

}  // namespace zelmo::gateway
