#pragma once

#include <QString>

namespace zelmo {

// Where the agent's answer to a ringing call stands. Accepting and declining are busy: a second
// action waits until the first has failed.
enum class IncomingCallUiState { ringing, accepting, declining, failed };

QString statusText(IncomingCallUiState state);
inline bool isBusy(IncomingCallUiState state) {
    return state == IncomingCallUiState::accepting || state == IncomingCallUiState::declining;
}

}  // namespace zelmo
