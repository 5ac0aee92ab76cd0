#pragma once

#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine/event_sink.h"
#include "engine/method_channel.h"

#include <QCborMap>
#include <QCoroTask>
#include <QStringList>

#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo::test {

// The audio-playback plug-in on the platform end of an in-process messenger, for screens with a
// player. Records every call, answers at once, and lets the test send the player's events (position,
// state, status, volume, errors). A "load" succeeds after reporting `durationMs` and status "ready",
// fails with `loadError` when that is set, or waits while `holdLoads` is set until finishLoad().
class FakeAudioPlayer {
public:
    explicit FakeAudioPlayer(engine::BinaryMessenger& platform);

    struct Call {
        int player = 0;
        QString method;
        QCborMap arguments;
    };
    std::vector<Call> calls;
    // The methods called on `player`, in order, with the argument that matters ("seek:4000",
    // "setRate:1.5", "load:<source>").
    QStringList trail(int player) const;
    int lastPlayer() const { return m_nextPlayer; }
    bool isDisposed(int player) const;

    std::optional<qint64> durationMs = 4000;
    std::optional<QString> loadError;
    bool holdLoads = false;
    // Ends a held load as configured.
    void finishLoad();

    void send(int player, const QCborMap& event);
    void position(int player, qint64 positionMs);
    void state(int player, const QString& state);
    void status(int player, const QString& status);
    void error(int player, const QString& message);

private:
    // Replies to a load: events first, as the plug-in sends them before its reply.
    QCoro::Task<QCborValue> answerLoad(int player);

    engine::MethodChannel m_channel;
    engine::BinaryMessenger& m_platform;
    std::map<int, std::unique_ptr<engine::EventChannel>> m_events;
    std::map<int, std::shared_ptr<engine::EventSink>> m_sinks;
    std::vector<std::coroutine_handle<>> m_held;
    int m_nextPlayer = 0;
};

}  // namespace zelmo::test
