#pragma once

#include "ringlane/model/call_termination_reason.h"

#include <QString>

#include <optional>

namespace zelmo {

// Why a placed call ended without ever connecting.
enum class CallEndReason { busy, noAnswer, declined, failed };

class CallEndReasons {
public:
    CallEndReasons() = delete;

    // What the dock calls it: "Line busy", "No answer", "Call declined", "Call failed".
    static QString label(CallEndReason reason);
    // Whether the agent may still record an outcome for it: a busy or unanswered number is one to try
    // again (a disposition, a callback); a call that never left is not.
    static bool takesOutcome(CallEndReason reason) { return reason != CallEndReason::failed; }
    // Read from the far end's bye: its cause, else its SIP code. A plain hang-up reads as none.
    static std::optional<CallEndReason> fromTermination(const ringlane::CallTerminationReason& reason);
    // Read from the call log's terminal status, as the server derives it from the provider's events.
    static std::optional<CallEndReason> fromCallLogStatus(const QString& status);
};

}  // namespace zelmo
