/*
 * Runs call tones through detached coroutines that load, play and stop PreloadedTone objects. Each
 * kind of tone has one slot that prepare() fills and start() empties; an empty or stale slot means
 * a new player. Every coroutine holds its own reference to its tone and to the shared alive flag,
 * so it may outlast this object and reads the flag before touching a member again.
 */
#include "features/softphone/application/call_tone_player.h"

#include "core/utils/async/run_detached.h"

#include <QDebug>
#include <QDir>

#include <exception>

namespace zelmo {

CallTonePlayer::CallTonePlayer(AudioPlayerFactory makePlayer, QString assetsFolder, Clock& clock, std::function<bool()> isDue)
    : m_makePlayer(std::move(makePlayer)), m_assetsFolder(std::move(assetsFolder)), m_clock(clock), m_isDue(std::move(isDue)) {}

CallTonePlayer::~CallTonePlayer() {
    *m_alive = false;
}

// The slot ends up empty either way: a fresh tone is moved out, so two plays never share it, and a
// stale one is dropped before a new player is made.
std::shared_ptr<PreloadedTone> CallTonePlayer::take(CallTone tone) {
    std::shared_ptr<PreloadedTone>& prepared = tone == CallTone::ring ? m_preparedRing : m_preparedRingback;
    if (prepared && prepared->isFresh()) {
        return std::exchange(prepared, nullptr);
    }
    prepared.reset();
    std::unique_ptr<AudioPlayerClient> player = m_makePlayer ? m_makePlayer() : nullptr;
    if (!player) {
        return nullptr;
    }
    const QString file = QDir(m_assetsFolder).filePath(QLatin1String(tone == CallTone::ring ? kRingTone : kRingback));
    return std::make_shared<PreloadedTone>(std::move(player), file, m_clock);
}

void CallTonePlayer::prepare(CallTone tone) {
    std::shared_ptr<PreloadedTone>& prepared = tone == CallTone::ring ? m_preparedRing : m_preparedRingback;
    if (prepared && prepared->isFresh()) {
        return;
    }
    // The slot is empty or stale here, so take() builds a new tone; without a player the slot
    // stays null.
    prepared = take(tone);
    if (prepared) {
        runDetached(load(prepared), QStringLiteral("Softphone :: loading a call tone"));
    }
}

void CallTonePlayer::start(CallTone tone) {
    // Starting the tone that already sounds would cut it off and begin its cadence anew.
    if (m_sounding == tone) {
        return;
    }
    // stop() moves the generation on as well, so a start adds two: from 4 it goes to 5 here and to
    // 6 below, and the play carries 6. A later stop makes it 7, and that play then ends silently
    // after its load.
    stop();
    // Set before the load begins, so a repeated start while the tone is still loading is ignored
    // too.
    m_sounding = tone;
    ++m_generation;
    m_playing = take(tone);
    if (m_playing) {
        runDetached(play(m_playing, m_generation), QStringLiteral("Softphone :: playing a call tone"));
    }
}

void CallTonePlayer::stop() {
    m_sounding.reset();
    ++m_generation;
    if (m_playing) {
        runDetached(stopPlaying(std::exchange(m_playing, nullptr)), QStringLiteral("Softphone :: stopping a call tone"));
    }
}

QCoro::Task<> CallTonePlayer::load(std::shared_ptr<PreloadedTone> tone) {
    const auto alive = m_alive;
    try {
        QCoro::Task<> loading = tone->load();
        co_await std::move(loading);
    } catch (const std::exception& error) {
        if (*alive) {
            qDebug().noquote() << QStringLiteral("Unable to load a call tone: ") + QString::fromUtf8(error.what());
        }
    }
}

// The player goes with the last reference to its play, once stopped.
QCoro::Task<> CallTonePlayer::stopPlaying(std::shared_ptr<PreloadedTone> tone) {
    const auto alive = m_alive;
    try {
        QCoro::Task<> stopping = tone->stop();
        co_await std::move(stopping);
    } catch (const std::exception& error) {
        if (*alive) {
            qDebug().noquote() << QStringLiteral("Unable to stop a call tone: ") + QString::fromUtf8(error.what());
        }
    }
}

QCoro::Task<> CallTonePlayer::play(std::shared_ptr<PreloadedTone> tone, int generation) {
    const auto alive = m_alive;
    try {
        QCoro::Task<> loading = tone->load();
        co_await std::move(loading);
        // The alive flag is tested first, because m_generation may be read only while the player
        // exists.
        if (!*alive || generation != m_generation) {
            co_return;
        }
        if (!m_isDue()) {
            // Cleared so that a later start of the same tone is not taken for one that already
            // sounds.
            m_sounding.reset();
            co_return;
        }
        QCoro::Task<> playing = tone->play();
        co_await std::move(playing);
    } catch (const std::exception& error) {
        if (*alive) {
            // A failure of an older play must not clear the mark of the tone started after it.
            if (generation == m_generation) {
                m_sounding.reset();
            }
            qDebug().noquote() << QStringLiteral("Unable to play incoming ringtone: ") + QString::fromUtf8(error.what());
        }
    }
}

}  // namespace zelmo
