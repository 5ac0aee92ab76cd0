/*
 * Keeps the reasons for call states in two tables keyed by the state value, beside the enum rather
 * than inside it. The setters check the state, store the reason and hand the same state back, so a
 * call can stand where a state is expected. The getters look the reason up later and never add an
 * entry.
 */
#include "ringlane/model/call_state.h"

#include <map>
#include <stdexcept>

namespace zelmo::ringlane {
namespace {

std::map<CallState, NetworkReason>& networkReasons() {
    static std::map<CallState, NetworkReason> table;
    return table;
}

std::map<CallState, std::optional<CallTerminationReason>>& terminationReasons() {
    static std::map<CallState, std::optional<CallTerminationReason>> table;
    return table;
}

}  // namespace

CallState withNetworkReason(CallState state, NetworkReason reason) {
    if (state != CallState::reconnecting && state != CallState::dropped) {
        throw std::logic_error("Reason can only be set for reconnecting or dropped states");
    }
    networkReasons()[state] = reason;
    return state;
}

CallState withTerminationReason(CallState state, std::optional<CallTerminationReason> reason) {
    if (state != CallState::done) {
        throw std::logic_error("Termination reason can only be set for done state");
    }
    // Storing nullopt replaces an earlier reason, so a call that ends without one does not show
    // the previous one.
    terminationReasons()[state] = std::move(reason);
    return state;
}

std::optional<NetworkReason> networkReasonOf(CallState state) {
    const auto it = networkReasons().find(state);
    return it == networkReasons().end() ? std::nullopt : std::optional(it->second);
}

std::optional<CallTerminationReason> terminationReasonOf(CallState state) {
    const auto it = terminationReasons().find(state);
    // A state with no entry and an entry holding nullopt read the same to the caller.
    return it == terminationReasons().end() ? std::nullopt : it->second;
}

bool isFinal(CallState state) {
    return state == CallState::done || state == CallState::dropped || state == CallState::error;
}

}  // namespace zelmo::ringlane
