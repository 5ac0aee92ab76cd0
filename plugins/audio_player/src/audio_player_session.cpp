#include "plugins/audio_player_session.h"

#include <QCborMap>

namespace zelmo::plugins {
namespace {

QString stateName(QMediaPlayer::PlaybackState state) {
    switch (state) {
    case QMediaPlayer::PlayingState:
        return QStringLiteral("playing");
    case QMediaPlayer::PausedState:
        return QStringLiteral("paused");
    case QMediaPlayer::StoppedState:
        break;
    }
    return QStringLiteral("stopped");
}

}  // namespace

AudioPlayerSession::AudioPlayerSession(engine::BinaryMessenger& messenger, int id)
    : m_events(messenger, QStringLiteral("zelmo/audio_player/events/%1").arg(id)) {
    m_player.setAudioOutput(&m_output);
    m_events.setStreamHandler([this](const QCborValue&, std::shared_ptr<engine::EventSink> sink) { m_sink = std::move(sink); },
                              [this] { m_sink.reset(); });
    QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player, [this](QMediaPlayer::PlaybackState state) {
        emitEvent(QStringLiteral("state"), QStringLiteral("state"), stateName(state));
    });
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            emitEvent(QStringLiteral("state"), QStringLiteral("state"), QStringLiteral("completed"));
        }
    });
    QObject::connect(&m_player, &QMediaPlayer::positionChanged, &m_player, [this](qint64 position) {
        emitEvent(QStringLiteral("position"), QStringLiteral("positionMs"), position);
    });
    QObject::connect(&m_player, &QMediaPlayer::durationChanged, &m_player, [this](qint64 duration) {
        emitEvent(QStringLiteral("duration"), QStringLiteral("durationMs"), duration);
    });
    QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player, [this](QMediaPlayer::Error, const QString& message) {
        emitEvent(QStringLiteral("error"), QStringLiteral("message"), message);
    });
}

// Qt 6.4's GStreamer backend reports "playing" but often stays silent when a stopped (or paused and
// rewound) player plays the same source again. A stop therefore unloads the source, and the next play
// loads it afresh.
void AudioPlayerSession::stop() {
    if (m_player.playbackState() == QMediaPlayer::StoppedState) {
        return;
    }
    m_player.stop();
    m_reload = m_player.source();
    m_player.setSource(QUrl());
}

void AudioPlayerSession::play() {
    if (!m_reload.isEmpty() && m_player.source().isEmpty()) {
        m_player.setSource(m_reload);
    }
    m_reload.clear();
    m_player.play();
}

void AudioPlayerSession::emitEvent(const QString& type, const QString& key, const QCborValue& value) {
    if (m_sink) {
        m_sink->success(QCborMap{{QStringLiteral("type"), type}, {key, value}});
    }
}

}  // namespace zelmo::plugins
