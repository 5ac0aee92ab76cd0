#pragma once

#include "ringlane/model/call_termination_reason.h"
#include "ringlane/model/network_reason.h"

#include <optional>

namespace zelmo::ringlane {

enum class CallState { newCall, ringing, connecting, active, held, reconnecting, dropped, done, error };

// Reasons hang on the state value itself, process-wide: the last one set wins for every call in
// that state. Attaching to a state that cannot carry the reason throws std::logic_error.
CallState withNetworkReason(CallState state, NetworkReason reason);
CallState withTerminationReason(CallState state, std::optional<CallTerminationReason> reason);
std::optional<NetworkReason> networkReasonOf(CallState state);
std::optional<CallTerminationReason> terminationReasonOf(CallState state);

// done, dropped and error end a call for the application.
bool isFinal(CallState state);

}  // namespace zelmo::ringlane
