#pragma once

#include "base/clock.h"
#include "plugins/secure_storage_backend.h"

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace zelmo::plugins {

// Awaits one backend operation or its time-out, whichever comes first; a time-out gives a Failed
// result and the operation's late answer is dropped.
class TimedBackendCall {
public:
    using Start = std::function<void(SecureStorageBackend::Callback done)>;

    TimedBackendCall(Clock& clock, std::chrono::milliseconds timeout, Start start);

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle);
    SecureStorageBackend::Result await_resume() const { return m_state->result; }

private:
    struct State {
        std::coroutine_handle<> waiter;
        bool settled = false;
        SecureStorageBackend::Result result;
        std::unique_ptr<Timer> timer;
        void settle(const SecureStorageBackend::Result& outcome);
    };

    Clock& m_clock;
    std::chrono::milliseconds m_timeout;
    Start m_start;
    std::shared_ptr<State> m_state;
};

}  // namespace zelmo::plugins
