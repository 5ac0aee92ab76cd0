#pragma once

#include <QHttpServer>

namespace zelmo::telsim {

class SignallingServer;
class TelephonyStandIn;

// A small HTTP port on the loopback interface for driving the stand-in by hand:
//   GET  /state                   connections, logins, the per-call records (with "media" when the
//                                 call has a media peer: see /media/<callID>), the call events with
//                                 their delivery and, with the whole stand-in, the provider API's
//                                 state ("provider": requests, webhook attempts, minted tokens, all
//                                 masked)
//   POST /mode/<mode>             normal, shortcut, silent or failing
//   POST /ping | /drop | /close
//   POST /inbound                 {"from", "to" (a DID), "credential_id" (optional), "media" (optional)}:
//                                 places an inbound call, answers {"callID", "call_control_id"}
//   POST /inbound/<caller>        places an inbound call with the canned SDP, answers {"callID"}
//   POST /inbound_media/<caller>  places an inbound call with real media, answers {"callID"}
//   POST /hangup/<callID>         the far end hangs up: an incoming call not yet answered is cancelled
//                                 ("originator_cancel"), any other ends with normal clearing
//   POST /media/on | /media/off   whether the client's calls get real media
//   GET  /media/<callID>          {"heard_tone", "last_rms_db" (null before any audio), "received_energy",
//                                 "received_windows", "silent", "closed", "failure"}; 404 without media
//   POST /silence/<callID> | /unsilence/<callID> | /close_media/<callID>
//   GET  /call_reports            every upload to /call_report: {"at", "query", "content_type",
//                                 "call_report_id", "call_id", "voice_sdk_id" (null when not sent),
//                                 "segment" (null when absent), "status", "problem", "size", "body"}
//   POST /call_report_statuses    body: a JSON array of the next statuses, e.g. [404] or [500,500,500]
// With the whole stand-in:
//   GET  /provider_requests       the provider API's requests: {"at", "method", "path", "query",
//                                 "key_valid" (whether the API key came with it; never the key),
//                                 "body", "status"}
//   POST /recordings              {"id", "duration_ms" (optional, default 30000), "call_control_id"
//                                 (optional)}: the provider now holds this recording; 201
//   POST /demo_calls              {"call_control_id", anything else to show}: opens a demo live call
//                                 that a provider hang-up can end; 201
//   GET  /demo_calls              [{"call_control_id", "details", "opened_at", "ended_at"}]
//   GET  /messages                the text messages sent through the API, refused ones too:
//                                 [{"at", "id" (null when refused), "from", "to", "text", "status"}]
//   POST /message_statuses        body: a JSON array of the answers to the next sends, e.g. [422]
//   /provider/requests, /provider/webhooks, /provider/messages/…: see MessageControlRoutes
//   /provider/account, /provider/script, /provider/reset: see ProviderControlRoutes
class ControlServer {
public:
    explicit ControlServer(SignallingServer& signalling, TelephonyStandIn* standIn = nullptr);

    // The bound port, or 0 when listening failed.
    quint16 listen(quint16 port = 0);

private:
    SignallingServer& m_signalling;
    void addStandInRoutes(TelephonyStandIn& standIn);

    TelephonyStandIn* m_standIn;
    QHttpServer m_http;
};

}  // namespace zelmo::telsim
