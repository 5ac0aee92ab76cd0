#pragma once

#include "base/clock.h"

#include <QString>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

namespace zelmo::plugins {

// One wait for a player's media to become ready: settled once, by the media (none = ready), by an
// error text, or by its time-out. Awaiting it gives the error text or none.
class AudioPlayerLoad {
public:
    AudioPlayerLoad(Clock& clock, std::chrono::milliseconds timeout);

    void settle(std::optional<QString> error);
    bool isSettled() const { return m_state->settled; }

    // co_await on a shared handle, so that the player may settle it while the caller waits.
    struct Awaiter {
        std::shared_ptr<AudioPlayerLoad> load;
        bool await_ready() const noexcept { return load->isSettled(); }
        void await_suspend(std::coroutine_handle<> handle) { load->m_state->waiter = handle; }
        std::optional<QString> await_resume() const { return load->m_state->error; }
    };

private:
    struct State {
        std::coroutine_handle<> waiter;
        bool settled = false;
        std::optional<QString> error;
        std::unique_ptr<Timer> timer;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace zelmo::plugins
