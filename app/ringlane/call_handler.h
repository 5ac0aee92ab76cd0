#pragma once

#include "ringlane/model/call_state.h"

#include <functional>

namespace zelmo::ringlane {

class Call;

// Carries a call's state changes to whoever follows the call. The application replaces
// `onCallStateChanged` with its own; the client's default only logs.
class CallHandler {
public:
    std::function<void(CallState)> onCallStateChanged;
    Call* call = nullptr;  // the call that owns this handler

    // Records the state on the call, then runs the callback.
    void changeState(CallState state);
};

}  // namespace zelmo::ringlane
