#pragma once

#include "ringlane/model/tx_ice_server.h"

#include <QList>
#include <QString>

namespace zelmo::ringlane {

// How the client reaches the telephony provider, read from the deployment settings:
// - the signalling host may name a port ("host:port", "[::1]:port"); without one it is 443;
// - a loopback host (127.0.0.0/8, "localhost", ::1) is a local stand-in, reached over plain ws://
//   (and http:// for call reports); any other host over wss:// (and https://);
// - an empty STUN or TURN host gives no ICE server entries of its own.
// A port that is not a number from 1 to 65535 leaves the host empty, so no connection is attempted.
class TelephonyDeployment {
public:
    struct Settings {
        QString signallingHost;
        QString stunHost;
        QString publicStunHost;
        QString turnHost;
        QString turnUsername;
        QString turnPassword;
    };

    explicit TelephonyDeployment(Settings settings);
    // From the values compiled into this build (DefaultConfig).
    static TelephonyDeployment compiledIn();

    const QString& host() const { return m_host; }
    int port() const { return m_port; }
    bool secure() const { return m_secure; }
    QList<TxIceServer> iceServers() const;

    static bool isLoopbackHost(const QString& host);

private:
    Settings m_settings;
    QString m_host;
    int m_port = 443;
    bool m_secure = true;
};

}  // namespace zelmo::ringlane
