/*
 * Builds the socket address and a log text from a server configuration, and assembles the
 * production one from the compiled-in deployment.
 */
#include "ringlane/model/tx_server_configuration.h"

#include "ringlane/telephony_deployment.h"

namespace zelmo::ringlane {

QString TxServerConfiguration::socketUrl() const {
    // An IPv6 address goes in brackets, so its colons do not read as the port's.
    const QString shownHost = host.contains(u':') ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1://%2:%3").arg(secure ? u"wss" : u"ws", shownHost).arg(port);
}

QString TxServerConfiguration::toString() const {
    return QStringLiteral("TxServerConfiguration(host: %1, port: %2, environment: %3, iceServers: %4 servers)")
        .arg(host)
        .arg(port)
        .arg(webRtcEnvironmentText(environment))
        .arg(iceServers.size());
}

TxServerConfiguration TxServerConfiguration::production() {
    const TelephonyDeployment deployment = TelephonyDeployment::compiledIn();
    // Positional initialisation: the order must follow the fields of TxServerConfiguration.
    return TxServerConfiguration{deployment.host(), deployment.port(), deployment.iceServers(),
                                 WebRTCEnvironment::production, deployment.secure()};
}

}  // namespace zelmo::ringlane
