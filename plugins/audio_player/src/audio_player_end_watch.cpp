/*
 * The setters feed rearm(), which drops any running wait and starts a new one only while the media
 * is playing, flowing and near its end.
 */
#include "plugins/audio_player_end_watch.h"

namespace zelmo::plugins {

AudioPlayerEndWatch::AudioPlayerEndWatch(Clock& clock, std::chrono::milliseconds quiet, std::function<void()> ended)
    : m_clock(clock), m_quiet(quiet), m_ended(std::move(ended)) {}

void AudioPlayerEndWatch::setDuration(qint64 durationMs) {
    m_durationMs = durationMs;
    rearm();
}

void AudioPlayerEndWatch::setPosition(qint64 positionMs) {
    if (positionMs != m_positionMs) {
        m_positionMs = positionMs;
        rearm();
    }
}

void AudioPlayerEndWatch::setPlaying(bool playing) {
    m_playing = playing;
    rearm();
}

void AudioPlayerEndWatch::setFlowing(bool flowing) {
    m_flowing = flowing;
    rearm();
}

void AudioPlayerEndWatch::reset() {
    m_positionMs = -1;
    m_timer.reset();
}

void AudioPlayerEndWatch::rearm() {
    m_timer.reset();
    // A duration of 180000 counts from position 179750 on; an unknown duration of 0 does not.
    const bool atEnd = m_durationMs > 0 && m_positionMs >= m_durationMs - kNearEndMs;
    if (!m_playing || !m_flowing || !atEnd) {
        return;
    }
    m_timer = m_clock.singleShot(m_quiet, [this] {
        // m_ended may stop the player and so re-enter rearm(), whose m_timer.reset() would destroy
        // this running callback.
        m_fired = std::move(m_timer);
        m_positionMs = -1;
        m_ended();
    });
}

}  // namespace zelmo::plugins
