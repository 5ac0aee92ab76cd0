/*
 * Alternates between waiting briefly for input and emptying the message queue; the fixed-duration
 * form reuses that loop with a condition that never holds.
 */
#include "message_pump.h"

#include <windows.h>

namespace zelmo::host::win32::testing {

bool pumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // Waits at most 20 ms, so a condition that changes without any message is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Asked once more, because the last messages dispatched may have fulfilled it just as the
    // deadline passed.
    return done();
}

void pumpMessagesFor(std::chrono::milliseconds duration) {
    pumpMessagesUntil([] { return false; }, duration);
}

}  // namespace zelmo::host::win32::testing
