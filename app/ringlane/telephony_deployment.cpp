/*
 * Works out where to connect from the settings: the constructor splits the signalling host into
 * host and port and clears the secure flag for loopback hosts, and iceServers() builds the STUN
 * and TURN addresses.
 */
#include "ringlane/telephony_deployment.h"

#include "ringlane/model/default_config.h"

#include <QHostAddress>

namespace zelmo::ringlane {
namespace {

constexpr int kDefaultPort = 443;

struct HostAndPort {
    QString host;
    QString port;  // empty when none is named
};

// Takes a host, a host with a port, a bare IPv6 address or a bracketed one. "[::1]:8443" has its
// closing bracket at index 4, which gives host "::1" and port "8443"; a missing bracket or other
// text after it gives an empty host and port.
HostAndPort split(const QString& text) {
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) {
            return {};
        }
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':')) {
            return {};
        }
        return {text.mid(1, close - 1), rest.mid(1)};
    }
    // A bare IPv6 address has several colons and cannot carry a port.
    if (text.count(u':') != 1) {
        return {text, {}};
    }
    const qsizetype colon = text.indexOf(u':');
    return {text.left(colon), text.mid(colon + 1)};
}

}  // namespace

TelephonyDeployment::TelephonyDeployment(Settings settings) : m_settings(std::move(settings)) {
    const HostAndPort parts = split(m_settings.signallingHost.trimmed());
    bool valid = true;
    m_port = parts.port.isEmpty() ? kDefaultPort : parts.port.toInt(&valid);
    // Port text that is no number, or a number out of range such as 70000, ends here: the port
    // goes back to 443 and the host from the settings is not taken over.
    if (!valid || m_port < 1 || m_port > 65535) {
        m_port = kDefaultPort;
        return;
    }
    m_host = parts.host;
    m_secure = !isLoopbackHost(m_host);
}

TelephonyDeployment TelephonyDeployment::compiledIn() {
    return TelephonyDeployment({DefaultConfig::signallingHost(), DefaultConfig::stunHost(),
                                DefaultConfig::publicStunHost(), DefaultConfig::turnHost(),
                                DefaultConfig::turnUsername(), DefaultConfig::turnPassword()});
}

QList<TxIceServer> TelephonyDeployment::iceServers() const {
    QList<TxIceServer> servers;
    if (!m_settings.stunHost.isEmpty()) {
        servers.append(
            TxIceServer{{QStringLiteral("stun:%1:3478").arg(m_settings.stunHost)}, std::nullopt, std::nullopt});
    }
    if (!m_settings.publicStunHost.isEmpty()) {
        servers.append(TxIceServer{
            {QStringLiteral("stun:%1:19302").arg(m_settings.publicStunHost)}, std::nullopt, std::nullopt});
    }
    if (!m_settings.turnHost.isEmpty()) {
        const QString& turn = m_settings.turnHost;
        // Each transport becomes a server entry of its own with the same credentials, so with
        // every host set the list has five entries: two STUN and three TURN.
        for (const QString& url : {QStringLiteral("turn:%1:3478?transport=udp").arg(turn),
                                   QStringLiteral("turn:%1:3478?transport=tcp").arg(turn),
                                   QStringLiteral("turns:%1:443?transport=tcp").arg(turn)}) {
            servers.append(TxIceServer{{url}, m_settings.turnUsername, m_settings.turnPassword});
        }
    }
    return servers;
}

bool TelephonyDeployment::isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace zelmo::ringlane
