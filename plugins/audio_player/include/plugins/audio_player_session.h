#pragma once

#include "engine/event_channel.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>

namespace zelmo::plugins {

// One player: a media player with its own audio output and its own event channel
// "zelmo/audio_player/events/<id>", which carries maps with a "type":
//   {"type":"state","state":"playing"|"paused"|"stopped"|"completed"}
//   {"type":"position","positionMs":int}   {"type":"duration","durationMs":int}
//   {"type":"error","message":text}
class AudioPlayerSession {
public:
    AudioPlayerSession(engine::BinaryMessenger& messenger, int id);

    void setSource(const QUrl& source) { m_player.setSource(source); }
    void play();
    void pause() { m_player.pause(); }
    void stop();
    void seek(qint64 positionMs) { m_player.setPosition(positionMs); }
    void setRate(double rate) { m_player.setPlaybackRate(rate); }
    void setVolume(double volume) { m_output.setVolume(static_cast<float>(qBound(0.0, volume, 1.0))); }
    void setLooping(bool looping) { m_player.setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once); }

private:
    void emitEvent(const QString& type, const QString& key, const QCborValue& value);

    QAudioOutput m_output;
    QMediaPlayer m_player;
    engine::EventChannel m_events;
    std::shared_ptr<engine::EventSink> m_sink;
    QUrl m_reload;  // the source a stop unloaded, loaded again by the next play
};

}  // namespace zelmo::plugins
