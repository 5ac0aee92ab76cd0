#pragma once

#include <QString>

namespace zelmo::ringlane {

// Why a call is dropped or reconnecting.
enum class NetworkReason { networkSwitch, networkLost };

inline QString networkReasonMessage(NetworkReason reason) {
    return reason == NetworkReason::networkSwitch ? QStringLiteral("Network switched")
                                                  : QStringLiteral("Network lost");
}

}  // namespace zelmo::ringlane
