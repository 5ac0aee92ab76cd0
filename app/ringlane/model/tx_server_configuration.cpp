#include "ringlane/model/tx_server_configuration.h"

#include "ringlane/model/default_config.h"

namespace zelmo::ringlane {

QString TxServerConfiguration::socketUrl() const {
    return QStringLiteral("%1://%2:%3").arg(secure ? u"wss" : u"ws", host).arg(port);
}

QString TxServerConfiguration::toString() const {
    return QStringLiteral("TxServerConfiguration(host: %1, port: %2, environment: %3, iceServers: %4 servers)")
        .arg(host)
        .arg(port)
        .arg(webRtcEnvironmentText(environment))
        .arg(iceServers.size());
}

TxServerConfiguration TxServerConfiguration::production() {
    return TxServerConfiguration{DefaultConfig::signallingHost(), 443, DefaultConfig::defaultProdIceServers(),
                                 WebRTCEnvironment::production, true};
}

}  // namespace zelmo::ringlane
