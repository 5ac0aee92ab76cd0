#pragma once

#include "plugins/audio_player_end_watch.h"
#include "plugins/audio_player_load.h"

#include "base/clock.h"
#include "engine/event_channel.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace zelmo::plugins {

// One player: a media player with its own audio output and its own event channel
// "zelmo/audio_player/events/<id>", which carries maps with a "type":
//   {"type":"state","state":"playing"|"paused"|"stopped"|"completed"}
//   {"type":"status","status":"loading"|"buffering"|"ready"|"completed"|"invalid"}
//   {"type":"position","positionMs":int}   {"type":"duration","durationMs":int}
//   {"type":"volume","volume":float}       {"type":"error","message":text}
class AudioPlayerSession {
public:
    AudioPlayerSession(engine::BinaryMessenger& messenger, int id, Clock& clock, std::chrono::milliseconds loadTimeout);
    ~AudioPlayerSession();

    void setSource(const QUrl& source);
    // Sets the source; the wait ends with none once the media is ready, or with the player's error.
    AudioPlayerLoad::Awaiter load(const QUrl& source);
    void play();
    void pause() { m_player.pause(); }
    void stop();
    void seek(qint64 positionMs) { m_player.setPosition(positionMs); }
    void setRate(double rate) { m_player.setPlaybackRate(rate); }
    void setVolume(double volume) { m_output.setVolume(static_cast<float>(qBound(0.0, volume, 1.0))); }
    void setLooping(bool looping) { m_player.setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once); }

private:
    void onStatus(QMediaPlayer::MediaStatus status);
    void finishLostEnd();
    void settleLoad(std::optional<QString> error);
    void emitEvent(const QString& type, const QString& key, const QCborValue& value);

    Clock& m_clock;
    std::chrono::milliseconds m_loadTimeout;
    QAudioOutput m_output;
    QMediaPlayer m_player;
    engine::EventChannel m_events;
    std::shared_ptr<engine::EventSink> m_sink;
    QUrl m_reload;  // loaded afresh by the next play: the source a stop unloaded, or one whose end was lost
    bool m_loaded = false;  // the current source has been loaded once
    std::shared_ptr<AudioPlayerLoad> m_load;
    AudioPlayerEndWatch m_endWatch;
};

}  // namespace zelmo::plugins
