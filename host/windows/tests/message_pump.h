#pragma once

#include <chrono>
#include <functional>

namespace zelmo::host::win32::testing {

// Dispatches this thread's messages until `done` holds or `timeout` passes; gives `done()`.
bool pumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Dispatches this thread's messages for `duration`, for checking that something does not happen.
void pumpMessagesFor(std::chrono::milliseconds duration);

}  // namespace zelmo::host::win32::testing
