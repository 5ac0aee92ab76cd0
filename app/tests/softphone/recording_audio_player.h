#pragma once

#include "gated_softphone_repository.h"

#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <QCborMap>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace zelmo::testing {

// Plays the audio-player plug-in on the platform end of an in-process messenger: records every call
// and what each player holds and plays, answers at once (a source once `loading` is open).
class RecordingAudioPlayer {
public:
    explicit RecordingAudioPlayer(engine::BinaryMessenger& platform);

    struct Call {
        QString method;
        QCborMap arguments;
    };
    std::vector<Call> calls;
    // The methods called, in order ("setSource:incoming_call.mp3" for sources, by file name).
    QStringList trail() const;
    int countOf(const QString& method) const;
    // The plays of the player that held this file (by name) when it was told to play.
    int playsOf(const QString& file) const;
    // Replies to "setSource" wait here, as a slow load would.
    Gate loading;
    // The file names of the sources that play, joined with "+" (one at most, unless a fault plays two);
    // "" when nothing plays.
    QString playing() const;

private:
    engine::MethodChannel m_channel;
    std::vector<std::unique_ptr<engine::EventChannel>> m_events;
    engine::BinaryMessenger& m_platform;
    struct Player {
        QString source;
        bool playing = false;
    };
    std::map<qint64, Player> m_players;
    std::vector<QString> m_played;  // the source of every play, in order
};

}  // namespace zelmo::testing
