#pragma once

#include <QHttpServer>

namespace zelmo::telsim {

class SignallingServer;

// A small HTTP port on the loopback interface for driving the stand-in by hand:
//   GET  /state                 connections, logins and the per-call records
//   POST /mode/<mode>           normal, shortcut, silent or failing
//   POST /ping | /drop | /close
//   POST /inbound/<caller>      places an inbound call, answers {"callID"}
//   POST /hangup/<callID>
class ControlServer {
public:
    explicit ControlServer(SignallingServer& signalling);

    // The bound port, or 0 when listening failed.
    quint16 listen(quint16 port = 0);

private:
    SignallingServer& m_signalling;
    QHttpServer m_http;
};

}  // namespace zelmo::telsim
