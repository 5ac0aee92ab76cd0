#include "ringlane/model/default_config.h"

// The build generates this header from its deployment settings; without it every value is empty.
#if __has_include("ringlane/telephony_deployment.h")
#include "ringlane/telephony_deployment.h"
#endif

#ifndef ZELMO_TELEPHONY_SIGNALLING_HOST
#define ZELMO_TELEPHONY_SIGNALLING_HOST ""
#endif
#ifndef ZELMO_TELEPHONY_STUN_HOST
#define ZELMO_TELEPHONY_STUN_HOST ""
#endif
#ifndef ZELMO_TELEPHONY_PUBLIC_STUN_HOST
#define ZELMO_TELEPHONY_PUBLIC_STUN_HOST ""
#endif
#ifndef ZELMO_TELEPHONY_TURN_HOST
#define ZELMO_TELEPHONY_TURN_HOST ""
#endif
#ifndef ZELMO_TELEPHONY_TURN_USERNAME
#define ZELMO_TELEPHONY_TURN_USERNAME ""
#endif
#ifndef ZELMO_TELEPHONY_TURN_PASSWORD
#define ZELMO_TELEPHONY_TURN_PASSWORD ""
#endif

namespace zelmo::ringlane {

QString DefaultConfig::signallingHost() { return QStringLiteral(ZELMO_TELEPHONY_SIGNALLING_HOST); }
QString DefaultConfig::stunHost() { return QStringLiteral(ZELMO_TELEPHONY_STUN_HOST); }
QString DefaultConfig::publicStunHost() { return QStringLiteral(ZELMO_TELEPHONY_PUBLIC_STUN_HOST); }
QString DefaultConfig::turnHost() { return QStringLiteral(ZELMO_TELEPHONY_TURN_HOST); }
QString DefaultConfig::turnUsername() { return QStringLiteral(ZELMO_TELEPHONY_TURN_USERNAME); }
QString DefaultConfig::turnPassword() { return QStringLiteral(ZELMO_TELEPHONY_TURN_PASSWORD); }

QList<TxIceServer> DefaultConfig::defaultProdIceServers() {
    const QString turn = turnHost();
    const auto withCredentials = [](QString url) {
        return TxIceServer{{std::move(url)}, turnUsername(), turnPassword()};
    };
    return {
        TxIceServer{{QStringLiteral("stun:%1:3478").arg(stunHost())}, std::nullopt, std::nullopt},
        TxIceServer{{QStringLiteral("stun:%1:19302").arg(publicStunHost())}, std::nullopt, std::nullopt},
        withCredentials(QStringLiteral("turn:%1:3478?transport=udp").arg(turn)),
        withCredentials(QStringLiteral("turn:%1:3478?transport=tcp").arg(turn)),
        withCredentials(QStringLiteral("turns:%1:443?transport=tcp").arg(turn)),
    };
}

}  // namespace zelmo::ringlane
