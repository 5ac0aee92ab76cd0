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

// Until the media has been loaded once, the buffer levels of a stream are part of loading: the
// player reports "buffered" before it knows whether the bytes are audio at all.
QString statusName(QMediaPlayer::MediaStatus status, bool loaded) {
    switch (status) {
    case QMediaPlayer::NoMedia:
        break;
    case QMediaPlayer::LoadingMedia:
        return QStringLiteral("loading");
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
        return loaded ? QStringLiteral("buffering") : QStringLiteral("loading");
    case QMediaPlayer::BufferedMedia:
        return loaded ? QStringLiteral("ready") : QStringLiteral("loading");
    case QMediaPlayer::LoadedMedia:
        return QStringLiteral("ready");
    case QMediaPlayer::EndOfMedia:
        return QStringLiteral("completed");
    case QMediaPlayer::InvalidMedia:
        return QStringLiteral("invalid");
    }
    return {};
}

// How long the position may sit at the duration, with no progress while playing, before the end
// counts as reached although the backend did not report it.
constexpr std::chrono::milliseconds kLostEndQuiet{1000};

}  // namespace

AudioPlayerSession::AudioPlayerSession(engine::BinaryMessenger& messenger, int id, Clock& clock,
                                       std::chrono::milliseconds loadTimeout)
    : m_clock(clock),
      m_loadTimeout(loadTimeout),
      m_events(messenger, QStringLiteral("zelmo/audio_player/events/%1").arg(id)),
      m_endWatch(clock, kLostEndQuiet, [this] { finishLostEnd(); }) {
    m_player.setAudioOutput(&m_output);
    m_events.setStreamHandler([this](const QCborValue&, std::shared_ptr<engine::EventSink> sink) { m_sink = std::move(sink); },
                              [this] { m_sink.reset(); });
    QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player, [this](QMediaPlayer::PlaybackState state) {
        m_endWatch.setPlaying(state == QMediaPlayer::PlayingState);
        emitEvent(QStringLiteral("state"), QStringLiteral("state"), stateName(state));
    });
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                     [this](QMediaPlayer::MediaStatus status) { onStatus(status); });
    QObject::connect(&m_output, &QAudioOutput::volumeChanged, &m_output, [this](float volume) {
        emitEvent(QStringLiteral("volume"), QStringLiteral("volume"), static_cast<double>(volume));
    });
    QObject::connect(&m_player, &QMediaPlayer::positionChanged, &m_player, [this](qint64 position) {
        m_endWatch.setPosition(position);
        emitEvent(QStringLiteral("position"), QStringLiteral("positionMs"), position);
    });
    QObject::connect(&m_player, &QMediaPlayer::durationChanged, &m_player, [this](qint64 duration) {
        m_endWatch.setDuration(duration);
        emitEvent(QStringLiteral("duration"), QStringLiteral("durationMs"), duration);
    });
    QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player, [this](QMediaPlayer::Error, const QString& message) {
        emitEvent(QStringLiteral("error"), QStringLiteral("message"), message);
        settleLoad(message);
    });
}

AudioPlayerSession::~AudioPlayerSession() {
    settleLoad(QStringLiteral("The player was released."));
}

void AudioPlayerSession::onStatus(QMediaPlayer::MediaStatus status) {
    m_endWatch.setFlowing(status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::LoadedMedia);
    if (status == QMediaPlayer::EndOfMedia) {
        m_endWatch.reset();
        emitEvent(QStringLiteral("state"), QStringLiteral("state"), QStringLiteral("completed"));
    }
    if (status == QMediaPlayer::LoadedMedia) {
        m_loaded = true;
    }
    const QString name = statusName(status, m_loaded);
    if (!name.isEmpty()) {
        emitEvent(QStringLiteral("status"), QStringLiteral("status"), name);
    }
    if (status == QMediaPlayer::LoadedMedia) {
        settleLoad(std::nullopt);
    } else if (status == QMediaPlayer::InvalidMedia) {
        const QString error = m_player.errorString();
        settleLoad(error.isEmpty() ? QStringLiteral("The audio could not be played.") : error);
    }
}

// The backend lost the end of the media (see AudioPlayerEndWatch): the player is stopped as at a real
// end, keeping the source (and so the duration) until the next play loads it afresh.
void AudioPlayerSession::finishLostEnd() {
    m_player.stop();
    m_reload = m_player.source();
    emitEvent(QStringLiteral("state"), QStringLiteral("state"), QStringLiteral("completed"));
    emitEvent(QStringLiteral("status"), QStringLiteral("status"), QStringLiteral("completed"));
}

void AudioPlayerSession::settleLoad(std::optional<QString> error) {
    if (const std::shared_ptr<AudioPlayerLoad> load = std::exchange(m_load, nullptr)) {
        load->settle(std::move(error));
    }
}

void AudioPlayerSession::setSource(const QUrl& source) {
    settleLoad(QStringLiteral("Another source was loaded."));
    m_reload.clear();
    m_loaded = false;
    m_endWatch.reset();
    m_player.setSource(source);
}

// Loads afresh even when the source is the current one, so that a ready answer is about this load.
AudioPlayerLoad::Awaiter AudioPlayerSession::load(const QUrl& source) {
    setSource(QUrl());
    auto load = std::make_shared<AudioPlayerLoad>(m_clock, m_loadTimeout);
    m_load = load;
    m_player.setSource(source);
    return AudioPlayerLoad::Awaiter{std::move(load)};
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
    if (!m_reload.isEmpty()) {
        const QUrl source = std::exchange(m_reload, QUrl());
        m_player.setSource(QUrl());
        m_player.setSource(source);
    }
    m_player.play();
}

void AudioPlayerSession::emitEvent(const QString& type, const QString& key, const QCborValue& value) {
    if (m_sink) {
        m_sink->success(QCborMap{{QStringLiteral("type"), type}, {key, value}});
    }
}

}  // namespace zelmo::plugins
