/*
 * Turns each registration status into the short label shown to users, which quick-call warnings
 * also use in lower case.
 */
#include "features/softphone/presentation/phone_controls/softphone_line_state.h"

namespace zelmo {

QString SoftphoneLineState::label(Status status) {
    switch (status) {
    case Status::idle:
        return QStringLiteral("Not connected");
    case Status::requestingMic:
        return QStringLiteral("Waiting for microphone");
    case Status::micDenied:
        return QStringLiteral("Microphone blocked");
    case Status::connecting:
        return QStringLiteral("Connecting");
    case Status::registering:
        return QStringLiteral("Registering");
    case Status::registered:
        return QStringLiteral("Ready");
    case Status::reconnecting:
        return QStringLiteral("Reconnecting");
    // Leaves the switch so that the last return serves it, and gives every path a value without a
    // default case.
    case Status::failed:
        break;
    }
    return QStringLiteral("Registration failed");
}

}  // namespace zelmo
