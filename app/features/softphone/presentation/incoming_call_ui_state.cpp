/*
 * Gives the words shown for each state of answering a call.
 */
#include "features/softphone/presentation/incoming_call_ui_state.h"

namespace zelmo {

QString statusText(IncomingCallUiState state) {
    switch (state) {
    case IncomingCallUiState::ringing:
        return QStringLiteral("Incoming call");
    case IncomingCallUiState::accepting:
        return QStringLiteral("Connecting\u2026");
    case IncomingCallUiState::declining:
        return QStringLiteral("Declining\u2026");
    // Leaves the switch for the final return, which also covers values outside the named states.
    case IncomingCallUiState::failed:
        break;
    }
    return QStringLiteral("Call action failed");
}

}  // namespace zelmo
