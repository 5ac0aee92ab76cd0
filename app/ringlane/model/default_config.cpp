/*
 * Turns build-time macros into the strings that DefaultConfig returns. The optional settings
 * header is included first, then each macro it left undefined gets a fallback, so the accessors
 * compile with or without that header. The ICE server list takes another path and comes from
 * TelephonyDeployment.
 */
#include "ringlane/model/default_config.h"

#include "ringlane/telephony_deployment.h"

// The build generates this header from its deployment settings; without it every value is empty.
#if __has_include("ringlane/telephony_deployment_settings.h")
#include "ringlane/telephony_deployment_settings.h"
#endif

#ifndef ZELMO_TELEPHONY_SIGNALLING_HOST
// Each name has its own guard, so the settings header may define just some of them. The guards
// must stay below its include, or its definitions would clash with these.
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

// QStringLiteral needs a string literal at compile time, so each macro must expand to a quoted
// text.
QString DefaultConfig::signallingHost() { return QStringLiteral(ZELMO_TELEPHONY_SIGNALLING_HOST); }
QString DefaultConfig::stunHost() { return QStringLiteral(ZELMO_TELEPHONY_STUN_HOST); }
QString DefaultConfig::publicStunHost() { return QStringLiteral(ZELMO_TELEPHONY_PUBLIC_STUN_HOST); }
QString DefaultConfig::turnHost() { return QStringLiteral(ZELMO_TELEPHONY_TURN_HOST); }
QString DefaultConfig::turnUsername() { return QStringLiteral(ZELMO_TELEPHONY_TURN_USERNAME); }
QString DefaultConfig::turnPassword() { return QStringLiteral(ZELMO_TELEPHONY_TURN_PASSWORD); }

QList<TxIceServer> DefaultConfig::defaultProdIceServers() {
    return TelephonyDeployment::compiledIn().iceServers();
}

}  // namespace zelmo::ringlane
