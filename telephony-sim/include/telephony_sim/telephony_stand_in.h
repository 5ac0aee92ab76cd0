#pragma once

#include "base/clock.h"
#include "telephony_sim/provider/demo_live_calls.h"
#include "telephony_sim/provider/message_events.h"
#include "telephony_sim/provider/message_outbox.h"
#include "telephony_sim/provider/provider_api.h"
#include "telephony_sim/provider/recording_library.h"
#include "telephony_sim/signalling_server.h"

#include <QSslConfiguration>

#include <optional>

namespace zelmo::telsim {

// The whole telephony provider in one object: the signalling server and the provider's HTTP API,
// joined the way the real provider joins them:
// - the signalling login takes the tokens the API mints (TokenBook), until they expire;
// - outgoing calls follow the account's "call_scripts" ({"<E.164 destination>" or "*": a script as
//   CallScript::fromJson reads it}), else the signalling server's own script;
// - call events go to the gateway's voice webhook (the first attempt is awaited before the frame
//   that goes with the event; retries go on behind it);
// - POST /v2/calls/:id/actions/hangup, …/transfer and …/record_start act on the signalling server's
//   calls (a hang-up also on the demo data's live calls, DemoLiveCalls);
// - a call's recording and a caller's voicemail message become recordings of the RecordingLibrary
//   (with the audio the call's media carried, when it had any) before their saved events go out;
// - GET /v2/recordings/:id answers the recordings of the RecordingLibrary, whose audio files the API
//   serves behind signed links;
// - POST /v2/messages sends a text message into the MessageOutbox, which tests read and script, and
//   its events follow to the gateway's SMS webhook (MessageEvents), which also brings in texts from
//   outside on command;
// - the signalling server lists the API's requests (SignallingServer::providerRequests).
class TelephonyStandIn {
public:
    TelephonyStandIn(ProviderApi::Options options, Clock& clock,
                     std::optional<QSslConfiguration> tls = std::nullopt);

    SignallingServer& signalling() { return m_signalling; }
    ProviderApi& provider() { return m_provider; }
    DemoLiveCalls& demoCalls() { return m_demoCalls; }
    RecordingLibrary& recordings() { return m_recordings; }
    MessageOutbox& messages() { return m_messages; }
    MessageEvents& messageEvents() { return m_messageEvents; }

private:
    std::optional<CallScript> scriptFor(const QString& destination) const;
    QCoro::Task<bool> deliver(QString eventType, Json payload);
    QString origin() const;
    Json keepAudio(const SimCallRecord& call, qint64 durationMs, std::vector<std::int16_t> pcm);

    SignallingServer m_signalling;
    ProviderApi m_provider;
    DemoLiveCalls m_demoCalls;
    RecordingLibrary m_recordings;
    MessageOutbox m_messages;
    MessageEvents m_messageEvents;
};

}  // namespace zelmo::telsim
