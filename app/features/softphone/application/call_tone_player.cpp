#include "features/softphone/application/call_tone_player.h"

#include <QDebug>
#include <QDir>

#include <exception>

namespace zelmo {

CallTonePlayer::CallTonePlayer(std::unique_ptr<AudioPlayerClient> player, QString assetsFolder,
                               std::function<bool()> isDue)
    : m_player(std::move(player)), m_assetsFolder(std::move(assetsFolder)), m_isDue(std::move(isDue)) {}

CallTonePlayer::~CallTonePlayer() {
    *m_alive = false;
}

void CallTonePlayer::start(CallTone tone) {
    stop();
    ++m_generation;
    play(tone, m_generation);
}

void CallTonePlayer::stop() {
    ++m_generation;
    if (m_player && m_created) {
        [](AudioPlayerClient* player, std::shared_ptr<bool> alive) -> QCoro::Task<> {
            try {
                QCoro::Task<> stopping = player->stop();
                co_await std::move(stopping);
            } catch (const std::exception& error) {
                if (*alive) {
                    qDebug().noquote() << "Unable to stop the ring tone:" << error.what();
                }
            }
        }(m_player.get(), m_alive);
    }
}

QCoro::Task<bool> CallTonePlayer::ensureCreated() {
    if (m_created) {
        co_return true;
    }
    const auto alive = m_alive;
    QCoro::Task<bool> creating = m_creating.run([this, alive]() -> QCoro::Task<bool> {
        QCoro::Task<> create = m_player->create();
        co_await std::move(create);
        if (*alive) {
            m_created = true;
        }
        co_return true;
    });
    co_return co_await std::move(creating);
}

QCoro::Task<> CallTonePlayer::play(CallTone tone, int generation) {
    if (!m_player) {
        co_return;
    }
    const auto alive = m_alive;
    AudioPlayerClient* player = m_player.get();
    const QString asset = QDir(m_assetsFolder).filePath(QLatin1String(tone == CallTone::ring ? kRingTone : kRingback));
    try {
        QCoro::Task<bool> creating = ensureCreated();
        co_await std::move(creating);
        if (!*alive) {
            co_return;
        }
        QCoro::Task<> volume = player->setVolume(1.0);
        co_await std::move(volume);
        if (!*alive) {
            co_return;
        }
        QCoro::Task<> looping = player->setLooping(true);
        co_await std::move(looping);
        if (!*alive) {
            co_return;
        }
        QCoro::Task<> loading = player->setSource(asset);
        co_await std::move(loading);
        if (!*alive || generation != m_generation || !m_isDue()) {
            co_return;
        }
        QCoro::Task<> rewinding = player->seek(0);
        co_await std::move(rewinding);
        if (!*alive || generation != m_generation) {
            co_return;
        }
        QCoro::Task<> playing = player->play();
        co_await std::move(playing);
    } catch (const std::exception& error) {
        if (*alive) {
            qDebug().noquote() << "Unable to play incoming ringtone: " + QString::fromUtf8(error.what());
        }
    }
}

}  // namespace zelmo
