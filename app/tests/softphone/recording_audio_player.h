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
// and what is playing, answers at once (a source once `loading` is open).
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
    // Replies to "setSource" wait here, as a slow load would.
    Gate loading;
    // The file name of the source that is playing, or "" when nothing plays.
    QString playing() const { return m_playing ? m_source : QString(); }

private:
    engine::MethodChannel m_channel;
    std::vector<std::unique_ptr<engine::EventChannel>> m_events;
    engine::BinaryMessenger& m_platform;
    int m_nextPlayer = 0;
    QString m_source;
    bool m_playing = false;
};

}  // namespace zelmo::testing
