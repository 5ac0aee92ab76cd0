#include "plugins/audio_player_load.h"

namespace zelmo::plugins {

AudioPlayerLoad::AudioPlayerLoad(Clock& clock, std::chrono::milliseconds timeout) {
    std::weak_ptr<State> weak = m_state;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    m_state->timer = clock.singleShot(timeout, [weak, seconds] {
        const auto state = weak.lock();
        if (!state || state->settled) {
            return;
        }
        // Settled here rather than through settle(), which would drop the timer running this.
        state->settled = true;
        state->error = QStringLiteral("The audio did not load within %1 seconds.").arg(seconds);
        if (auto handle = std::exchange(state->waiter, nullptr)) {
            handle.resume();
        }
    });
}

void AudioPlayerLoad::settle(std::optional<QString> error) {
    const std::shared_ptr<State> state = m_state;  // the resumed waiter may release this load
    if (state->settled) {
        return;
    }
    state->settled = true;
    state->error = std::move(error);
    state->timer.reset();
    if (auto handle = std::exchange(state->waiter, nullptr)) {
        handle.resume();
    }
}

}  // namespace zelmo::plugins
