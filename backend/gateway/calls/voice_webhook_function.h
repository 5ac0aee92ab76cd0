#pragma once

#include "functions/webhook_function.h"

namespace zelmo::gateway {

// "telnyx-voice-webhook": the provider's call events (call.initiated, call.ringing, call.answered,
// call.voicemail, call.hangup) move call logs forward. The call is found by the "client_call_id" in
// the base64 JSON client state the softphone sent, else by the call-control id; an inbound call the
// provider announces gets its row for the holder of the number it came in on. Values of the wrong
// shape are ignored rather than refused, so one odd event never blocks the provider's retries.
class VoiceWebhookFunction final : public WebhookFunction {
public:
    VoiceWebhookFunction(PgConnection& connection, const SecretStore& secrets, Clock& clock)
        : WebhookFunction(QStringLiteral("telnyx-voice-webhook"), connection, secrets, clock) {}

    // The event as the call procedures take it: only well-formed values, timestamps in UTC.
    static Json normalized(const WebhookEvent& event);

protected:
    void handleEvent(Transaction& tx, const WebhookEvent& event) override;
};

}  // namespace zelmo::gateway
