/*
 * Reduces two accounts of a call's end, the termination details and the call log's status, to one
 * small set of reasons, and words a reason for display. Both mappings return nothing for input
 * they do not recognise.
 */
#include "features/softphone/domain/call_end_reason.h"

namespace zelmo {

QString CallEndReasons::label(CallEndReason reason) {
    switch (reason) {
    case CallEndReason::busy:
        return QStringLiteral("Line busy");
    case CallEndReason::noAnswer:
        return QStringLiteral("No answer");
    case CallEndReason::declined:
        return QStringLiteral("Call declined");
    // Leaves the switch for the shared return below, so the function still returns a text for a
    // value outside the enum.
    case CallEndReason::failed:
        break;
    }
    return QStringLiteral("Call failed");
}

std::optional<CallEndReason> CallEndReasons::fromTermination(const ringlane::CallTerminationReason& reason) {
    // A missing cause becomes empty text and a missing code 0, neither of which matches a test
    // below.
    const QString cause = reason.cause.value_or(QString()).toUpper();
    const int sip = reason.sipCode.value_or(0);
    if (cause == QLatin1String("USER_BUSY") || sip == 486 || sip == 600) {
        return CallEndReason::busy;
    }
    if (cause == QLatin1String("NO_ANSWER") || cause == QLatin1String("NO_USER_RESPONSE") || sip == 408 || sip == 480) {
        return CallEndReason::noAnswer;
    }
    if (cause == QLatin1String("CALL_REJECTED") || sip == 603) {
        return CallEndReason::declined;
    }
    // Must stay last, since it takes every code from 400 up: 486 and 480 are caught earlier, while
    // 404 ends here as failed.
    if (cause == QLatin1String("UNALLOCATED_NUMBER") || cause == QLatin1String("NORMAL_TEMPORARY_FAILURE") ||
        cause == QLatin1String("INCOMPATIBLE_DESTINATION") || cause == QLatin1String("INVALID_GATEWAY") ||
        cause == QLatin1String("RECOVERY_ON_TIMER_EXPIRE") || sip >= 400) {
        return CallEndReason::failed;
    }
    return std::nullopt;
}

std::optional<CallEndReason> CallEndReasons::fromCallLogStatus(const QString& status) {
    if (status == QLatin1String("busy")) {
        return CallEndReason::busy;
    }
    if (status == QLatin1String("no_answer")) {
        return CallEndReason::noAnswer;
    }
    if (status == QLatin1String("rejected") || status == QLatin1String("declined")) {
        return CallEndReason::declined;
    }
    if (status == QLatin1String("failed")) {
        return CallEndReason::failed;
    }
    return std::nullopt;
}

}  // namespace zelmo
