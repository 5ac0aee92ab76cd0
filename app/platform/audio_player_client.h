#pragma once

#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace zelmo {

// One audio player (ringtones, recordings, voicemail), through the audio-playback plug-in.
//
// Channel "zelmo/audio_player" (method calls, map arguments; `id` is what "create" gave):
//   create                                   -> int id of a new player
//   setSource  {id, source: text}            -> null; source is an http(s) or file URL or an
//                                               absolute path (anything else: "bad_source")
//   load       {id, source: text}            -> null once the media is ready to play (playback does
//                                               not start); "load_failed" with the player's error
//                                               text, or when it is not ready within 20 s or another
//                                               load or a dispose came first; "bad_source" as setSource
//   play {id} | pause {id} | stop {id}       -> null
//   seek       {id, positionMs: int}         -> null
//   setRate    {id, rate: float}             -> null (1.0 is normal speed)
//   setVolume  {id, volume: float 0..1}      -> null
//   setLooping {id, looping: bool}           -> null
//   dispose    {id}                          -> null; the id is gone afterwards ("no_player")
// Event channel "zelmo/audio_player/events/<id>" (listen without arguments), maps with "type":
//   {type: "state", state: "playing" | "paused" | "stopped" | "completed"}
//   {type: "position", positionMs: int}   {type: "duration", durationMs: int}
//   {type: "status", status: "loading" | "buffering" | "ready" | "completed" | "invalid"}
//   {type: "volume", volume: float 0..1}
//   {type: "error", message: text}
class AudioPlayerClient : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayerClient(engine::BinaryMessenger& messenger, QObject* parent = nullptr);
    ~AudioPlayerClient() override;

    // Creates the player and starts its events; the other calls need it done first.
    QCoro::Task<> create();
    QCoro::Task<> setSource(const QString& source);
    // Sets the source and completes once it is ready to play; throws engine::ChannelError carrying the
    // player's error, or a time-out after 20 s.
    QCoro::Task<> load(const QString& source);
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> stop();
    QCoro::Task<> seek(qint64 positionMs);
    QCoro::Task<> setRate(double rate);
    QCoro::Task<> setVolume(double volume);
    QCoro::Task<> setLooping(bool looping);

signals:
    void stateChanged(const QString& state);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    // "loading", "buffering", "ready", "completed" or "invalid".
    void statusChanged(const QString& status);
    void volumeChanged(double volume);
    void failed(const QString& message);

private:
    QCoro::Task<> call(const QString& method, const QString& key = {}, const QCborValue& value = {});
    void onEvent(const QCborValue& event);

    engine::BinaryMessenger& m_messenger;
    engine::MethodChannel m_channel;
    qint64 m_id = 0;
    std::unique_ptr<engine::EventChannel> m_events;
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

}  // namespace zelmo
