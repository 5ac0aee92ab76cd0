#pragma once

#include "ringlane/model/tx_ice_server.h"

#include <QList>
#include <QString>

namespace zelmo::ringlane {

// Deployment values of the telephony provider. They are compiled in from the build's cache settings
// (ZELMO_TELEPHONY_*), never written in source; an unset value reads as empty.
class DefaultConfig {
public:
    static QString signallingHost();
    static QString stunHost();
    static QString publicStunHost();
    static QString turnHost();
    static QString turnUsername();
    static QString turnPassword();

    static QList<TxIceServer> defaultProdIceServers();
};

}  // namespace zelmo::ringlane
