/*
 * Drives one player on the other side of a method channel and turns its events into Qt signals.
 * create() must complete first: it obtains the id that call() puts into each request and that
 * names the player's event channel. The control methods only name a method and at most one
 * argument for call(), while onEvent() handles the opposite direction.
 */
#include "platform/audio_player_client.h"

#include <QCborMap>

namespace zelmo {

AudioPlayerClient::AudioPlayerClient(engine::BinaryMessenger& messenger, QObject* parent)
    : QObject(parent), m_messenger(messenger), m_channel(messenger, QStringLiteral("zelmo/audio_player")) {}

AudioPlayerClient::~AudioPlayerClient() {
    // An id of 0 means create() has not stored one, so there is no player to dispose.
    if (m_id != 0) {
        // The events end before the player does, so none reaches this object while it is being
        // destroyed.
        m_subscription.reset();
        m_channel.invokeMethod(QStringLiteral("dispose"), QCborMap{{QStringLiteral("id"), m_id}});
    }
}

QCoro::Task<> AudioPlayerClient::create() {
    QCoro::Task<QCborValue> pending = m_channel.invokeMethod(QStringLiteral("create"));
    const QCborValue id = co_await pending;
    m_id = id.toInteger();
    // Each player has its own event channel: id 7 listens on "zelmo/audio_player/events/7".
    m_events = std::make_unique<engine::EventChannel>(m_messenger, QStringLiteral("zelmo/audio_player/events/%1").arg(m_id));
    m_subscription = m_events->listen({}, [this](const QCborValue& event) { onEvent(event); });
}

// The references may point to temporaries of the control methods, which are gone once this
// coroutine has suspended, so read them only before the co_await.
QCoro::Task<> AudioPlayerClient::call(const QString& method, const QString& key, const QCborValue& value) {
    QCborMap arguments{{QStringLiteral("id"), m_id}};
    // An empty key means the id is the only argument, as for play(). For player 7, seek(1500)
    // sends {id: 7, positionMs: 1500}.
    if (!key.isEmpty()) {
        arguments.insert(key, value);
    }
    QCoro::Task<QCborValue> pending = m_channel.invokeMethod(method, arguments);
    co_await pending;
}

QCoro::Task<> AudioPlayerClient::setSource(const QString& source) { return call(QStringLiteral("setSource"), QStringLiteral("source"), source); }
QCoro::Task<> AudioPlayerClient::load(const QString& source) { return call(QStringLiteral("load"), QStringLiteral("source"), source); }
QCoro::Task<> AudioPlayerClient::play() { return call(QStringLiteral("play")); }
QCoro::Task<> AudioPlayerClient::pause() { return call(QStringLiteral("pause")); }
QCoro::Task<> AudioPlayerClient::stop() { return call(QStringLiteral("stop")); }
QCoro::Task<> AudioPlayerClient::seek(qint64 positionMs) { return call(QStringLiteral("seek"), QStringLiteral("positionMs"), positionMs); }
QCoro::Task<> AudioPlayerClient::setRate(double rate) { return call(QStringLiteral("setRate"), QStringLiteral("rate"), rate); }
QCoro::Task<> AudioPlayerClient::setVolume(double volume) { return call(QStringLiteral("setVolume"), QStringLiteral("volume"), volume); }
QCoro::Task<> AudioPlayerClient::setLooping(bool looping) { return call(QStringLiteral("setLooping"), QStringLiteral("looping"), looping); }

// An unknown or absent type emits nothing. A known type whose field is missing still emits, with
// an empty text or 0.
void AudioPlayerClient::onEvent(const QCborValue& event) {
    const QString type = event[QStringLiteral("type")].toString();
    if (type == QLatin1String("state")) {
        emit stateChanged(event[QStringLiteral("state")].toString());
    } else if (type == QLatin1String("position")) {
        emit positionChanged(event[QStringLiteral("positionMs")].toInteger());
    } else if (type == QLatin1String("duration")) {
        emit durationChanged(event[QStringLiteral("durationMs")].toInteger());
    } else if (type == QLatin1String("status")) {
        emit statusChanged(event[QStringLiteral("status")].toString());
    } else if (type == QLatin1String("volume")) {
        emit volumeChanged(event[QStringLiteral("volume")].toDouble());
    } else if (type == QLatin1String("error")) {
        emit failed(event[QStringLiteral("message")].toString());
    }
}

}  // namespace zelmo
