/*
 * Loads a tone into its own audio player and then plays or stops it. load prepares the player step
 * by step and records when it finished, and isFresh measures the tone's age from that time.
 * Because load suspends between steps, a shared flag tells it whether the object still exists.
 */
#include "features/softphone/application/preloaded_tone.h"

#include <chrono>

namespace zelmo {
namespace {

constexpr std::chrono::seconds kFreshFor{1};

}  // namespace

PreloadedTone::PreloadedTone(std::unique_ptr<AudioPlayerClient> player, QString source, Clock& clock)
    : m_player(std::move(player)), m_source(std::move(source)), m_clock(clock) {}

// A load under way holds its own copy of the pointer to this flag, so it can see the end of the
// object without touching a member.
PreloadedTone::~PreloadedTone() {
    *m_alive = false;
}

QCoro::Task<> PreloadedTone::load() {
    if (m_loadedAt) {
        co_return;
    }
    const auto alive = m_alive;
    QCoro::Task<bool> loading = m_load.run([this, alive]() -> QCoro::Task<bool> {
        m_loading = true;
        try {
            QCoro::Task<> creating = m_player->create();
            co_await std::move(creating);
            if (*alive) {
                QCoro::Task<> volume = m_player->setVolume(1.0);
                co_await std::move(volume);
            }
            if (*alive) {
                QCoro::Task<> looping = m_player->setLooping(true);
                co_await std::move(looping);
            }
            if (*alive) {
                QCoro::Task<> setting = m_player->setSource(m_source);
                co_await std::move(setting);
            }
        } catch (...) {
            if (*alive) {
                // m_loadedAt stays empty after a failure, so the next load starts again from
                // create.
                m_loading = false;
            }
            throw;
        }
        if (*alive) {
            m_loading = false;
            m_loadedAt = m_clock.now();
        }
        co_return true;
    });
    co_await std::move(loading);
}

bool PreloadedTone::isFresh() const {
    // At 999 ms after loading the tone is fresh, at 1000 ms it is not.
    return m_loading || (m_loadedAt && m_loadedAt->msecsTo(m_clock.now()) < std::chrono::milliseconds(kFreshFor).count());
}

QCoro::Task<> PreloadedTone::play() {
    QCoro::Task<> playing = m_player->play();
    co_await std::move(playing);
}

QCoro::Task<> PreloadedTone::stop() {
    if (!m_loadedAt) {
        co_return;  // still loading: its play is dropped, and the player goes with this object
    }
    QCoro::Task<> stopping = m_player->stop();
    co_await std::move(stopping);
}

}  // namespace zelmo
