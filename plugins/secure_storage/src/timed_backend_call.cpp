/*
 * Suspends a coroutine until the backend's answer or a timer settles the state they share.
 * Whichever comes first stores its result, cancels the timer if there is one and resumes the
 * waiter; the later one finds the state settled and does nothing.
 */
#include "plugins/timed_backend_call.h"

namespace zelmo::plugins {

TimedBackendCall::TimedBackendCall(Clock& clock, std::chrono::milliseconds timeout, Start start)
    : m_clock(clock), m_timeout(timeout), m_start(std::move(start)), m_state(std::make_shared<State>()) {}

void TimedBackendCall::State::settle(const SecureStorageBackend::Result& outcome) {
    if (settled) {
        return;
    }
    settled = true;
    result = outcome;
    if (timer) {
        timer->cancel();
    }
    // No waiter is set when the answer comes from inside m_start: await_suspend() then returns
    // false and the coroutine simply goes on.
    if (auto handle = std::exchange(waiter, nullptr)) {
        handle.resume();
    }
}

bool TimedBackendCall::await_suspend(std::coroutine_handle<> handle) {
    m_start([state = m_state](const SecureStorageBackend::Result& result) { state->settle(result); });
    if (m_state->settled) {
        return false;  // answered at once
    }
    m_state->waiter = handle;
    // The state owns the timer, so a strong pointer in the timer's callback would form a cycle.
    std::weak_ptr<State> weak = m_state;
    m_state->timer = m_clock.singleShot(m_timeout, [weak] {
        if (auto state = weak.lock()) {
            state->settle({SecureStorageBackend::Status::Failed, {}, QStringLiteral("timed out")});
        }
    });
    return true;
}

}  // namespace zelmo::plugins
