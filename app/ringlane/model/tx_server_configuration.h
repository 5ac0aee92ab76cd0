#pragma once

#include "ringlane/model/tx_ice_server.h"
#include "ringlane/model/web_rtc_environment.h"

#include <QList>
#include <QString>

namespace zelmo::ringlane {

// Where the signalling server is. `secure` is true everywhere but in tests against a loopback
// stand-in; the socket refuses a plain connection to any other host.
struct TxServerConfiguration {
    QString host;
    int port = 443;
    QList<TxIceServer> iceServers;
    WebRTCEnvironment environment = WebRTCEnvironment::production;
    bool secure = true;

    QString socketUrl() const;
    QString toString() const;

    static TxServerConfiguration production();
};

}  // namespace zelmo::ringlane
