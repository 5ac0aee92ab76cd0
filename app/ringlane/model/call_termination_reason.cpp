/*
 * Builds the display text from the SIP code and one reason: code 486 with "Busy Here" gives "SIP
 * 486: Busy Here".
 */
#include "ringlane/model/call_termination_reason.h"

#include <QStringList>

namespace zelmo::ringlane {

QString CallTerminationReason::toString() const {
    QStringList parts;
    if (sipCode) {
        parts << QStringLiteral("SIP %1").arg(*sipCode);
    }
    // The SIP reason wins over the cause, and an empty text counts as missing; causeCode alone
    // still gives "Unknown reason".
    if (sipReason && !sipReason->isEmpty()) {
        parts << *sipReason;
    } else if (cause && !cause->isEmpty()) {
        parts << *cause;
    }
    return parts.isEmpty() ? QStringLiteral("Unknown reason") : parts.join(QStringLiteral(": "));
}

}  // namespace zelmo::ringlane
