#pragma once

#include "base/clock.h"

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

namespace zelmo::plugins {

// Qt 6.4's GStreamer backend now and then loses the end of an MP3 streamed over HTTP after a seek:
// the position reaches the duration and stays there while the player still says "playing". This
// watch calls `ended` once the position has sat at the duration, with no progress, for `quiet` on the
// clock while playing; any progress, pause, seek or new source starts the wait again.
class AudioPlayerEndWatch {
public:
    // How close to the duration counts as "at the duration": the backend stops its position updates
    // up to one update period (about 100 ms) short of it.
    static constexpr qint64 kNearEndMs = 250;

    AudioPlayerEndWatch(Clock& clock, std::chrono::milliseconds quiet, std::function<void()> ended);

    void setDuration(qint64 durationMs);
    void setPosition(qint64 positionMs);
    // Armed only while the media plays with its bytes at hand (not loading or buffering).
    void setPlaying(bool playing);
    void setFlowing(bool flowing);
    // The player reported the end itself, or its media changed: nothing to watch until it plays on.
    void reset();

private:
    void rearm();

    Clock& m_clock;
    std::chrono::milliseconds m_quiet;
    std::function<void()> m_ended;
    qint64 m_durationMs = 0;
    qint64 m_positionMs = -1;
    bool m_playing = false;
    bool m_flowing = true;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<Timer> m_fired;  // kept until the next wait, since it may be the one running
};

}  // namespace zelmo::plugins
