#pragma once

#include <QHttpServer>

namespace zelmo::telsim {

class ProviderApi;
class SignallingServer;

// A small HTTP port on the loopback interface for driving the stand-in by hand:
//   GET  /state                   connections, logins, the per-call records (with "media" when the
//                                 call has a media peer: see /media/<callID>), the call events with
//                                 their delivery and, with a provider API, its state ("provider":
//                                 requests, webhook attempts, minted tokens, all masked)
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
class ControlServer {
public:
    explicit ControlServer(SignallingServer& signalling, const ProviderApi* provider = nullptr);

    // The bound port, or 0 when listening failed.
    quint16 listen(quint16 port = 0);

private:
    SignallingServer& m_signalling;
    const ProviderApi* m_provider;
    QHttpServer m_http;
};

}  // namespace zelmo::telsim
