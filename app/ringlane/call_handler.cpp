#include "ringlane/call_handler.h"

#include "ringlane/call.h"

namespace zelmo::ringlane {

void CallHandler::changeState(CallState state) {
    if (call) {
        call->callState = state;
    }
    if (onCallStateChanged) {
        onCallStateChanged(state);
    }
}

}  // namespace zelmo::ringlane
