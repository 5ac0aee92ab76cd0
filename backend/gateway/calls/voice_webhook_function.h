#pragma once

#include "calls/telephony_provider.h"
#include "functions/webhook_function.h"
#include "records/call_audio_store.h"

namespace zelmo::gateway {

// "telnyx-voice-webhook": the provider's call events (call.initiated, call.ringing, call.answered,
// call.voicemail, call.hangup) move call logs forward. The call is found by the "client_call_id" in
// the base64 JSON client state the softphone sent, else by the call-control id; an inbound call the
// provider announces gets its row for the holder of the number it came in on. Values of the wrong
// shape are ignored rather than refused, so one odd event never blocks the provider's retries.
//
// With recording on in the telephony settings, an answered call is recorded (a provider that cannot
// start it leaves the call unrecorded). "call.recording.saved" and "call.voicemail.saved" bring the
// audio of a recording or a caller's message: it is fetched from the provider before the event is
// handled (a failed fetch fails the delivery, so the provider retries) and stored with its row.
class VoiceWebhookFunction final : public WebhookFunction {
public:
    VoiceWebhookFunction(PgConnection& connection, const SecretStore& secrets, Clock& clock, TelephonyProvider& provider,
                         ObjectFiles& files)
        : WebhookFunction(QStringLiteral("telnyx-voice-webhook"), connection, secrets, clock),
          m_provider(provider),
          m_audio(connection, files) {}

    // The event as the call procedures take it: only well-formed values, timestamps in UTC.
    static Json normalized(const WebhookEvent& event);

protected:
    QCoro::Task<> prepareEvent(WebhookEvent& event) override;
    void handleEvent(Transaction& tx, const WebhookEvent& event) override;

private:
    TelephonyProvider& m_provider;
    CallAudioStore m_audio;
};

}  // namespace zelmo::gateway
