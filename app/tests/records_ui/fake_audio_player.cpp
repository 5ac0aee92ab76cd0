/*
 * Plays the audio plug-in's side of the method and event channels. A "create" call hands out an id
 * and opens an event channel of its own for that player; later calls name the player by that id.
 * Each call is recorded before it is answered, and only "load" has more to do: it sends status
 * events and may wait in `m_held` for the test. The tests read `calls` or trail() and push events
 * through the sink stored for the player.
 */
#include "fake_audio_player.h"

#include "engine/channel_error.h"

#include <algorithm>

namespace zelmo::test {
namespace {

// Suspends a coroutine until the test resumes it.
struct Hold {
    std::vector<std::coroutine_handle<>>& waiting;
    bool await_ready() const noexcept { return false; }
    // Only the handle is stored, so the load stays suspended until finishLoad() resumes it.
    void await_suspend(std::coroutine_handle<> handle) { waiting.push_back(handle); }
    void await_resume() const noexcept {}
};

}  // namespace

FakeAudioPlayer::FakeAudioPlayer(engine::BinaryMessenger& platform)
    : m_channel(platform, QStringLiteral("zelmo/audio_player")), m_platform(platform) {
    m_channel.setMethodCallHandler([this](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        const QCborMap arguments = call.arguments.toMap();
        int player = int(arguments.value(QStringLiteral("id")).toInteger());
        if (call.method == QLatin1String("create")) {
            // Ids start at 1, so 0 is left for a call that names no player. The event channel has
            // its handler before the id is returned, which lets the caller listen as soon as it
            // knows the id.
            player = ++m_nextPlayer;
            auto events = std::make_unique<engine::EventChannel>(m_platform, QStringLiteral("zelmo/audio_player/events/%1").arg(player));
            events->setStreamHandler(
                [this, player](const QCborValue&, std::shared_ptr<engine::EventSink> sink) { m_sinks[player] = std::move(sink); });
            m_events[player] = std::move(events);
        }
        // Recorded before the answer, so a test can see a "load" that is still held.
        calls.push_back(Call{player, call.method, arguments});
        if (call.method == QLatin1String("create")) {
            co_return QCborValue(player);
        }
        if (call.method == QLatin1String("load")) {
            QCoro::Task<QCborValue> answer = answerLoad(player);
            co_return co_await std::move(answer);
        }
        co_return QCborValue(QCborValue::Null);
    });
}

QCoro::Task<QCborValue> FakeAudioPlayer::answerLoad(int player) {
    // Sent before any hold, so a screen can show that it is loading while the test makes it wait.
    status(player, QStringLiteral("loading"));
    if (holdLoads) {
        co_await Hold{m_held};
    }
    // Read after the hold, so a test may still choose the outcome while the load is waiting. A
    // failure sends the error event, then the status "invalid", and last fails the call itself.
    if (loadError) {
        error(player, *loadError);
        status(player, QStringLiteral("invalid"));
        throw engine::ChannelError(QStringLiteral("load_failed"), *loadError);
    }
    // Without a value no duration event is sent and the load still succeeds, as for media of
    // unknown length.
    if (durationMs) {
        send(player, QCborMap{{QStringLiteral("type"), QStringLiteral("duration")}, {QStringLiteral("durationMs"), *durationMs}});
    }
    status(player, QStringLiteral("ready"));
    co_return QCborValue(QCborValue::Null);
}

void FakeAudioPlayer::finishLoad() {
    std::vector<std::coroutine_handle<>> held;
    // The list is emptied before anything is resumed: a resumed load can lead to another held one,
    // which would otherwise change the vector during the loop.
    held.swap(m_held);
    for (const std::coroutine_handle<> load : held) {
        load.resume();
    }
}

QStringList FakeAudioPlayer::trail(int player) const {
    QStringList trail;
    for (const Call& call : calls) {
        if (call.player != player) {
            continue;
        }
        QString entry = call.method;
        // Values are appended in this fixed order and only if present. A "seek" with positionMs
        // 4000 becomes "seek:4000"; a "play" without any of these keys stays "play".
        for (const QString& key : {QStringLiteral("positionMs"), QStringLiteral("rate"), QStringLiteral("volume"),
                                   QStringLiteral("source")}) {
            if (call.arguments.contains(key)) {
                entry += QLatin1Char(':') + call.arguments.value(key).toVariant().toString();
            }
        }
        trail << entry;
    }
    return trail;
}

bool FakeAudioPlayer::isDisposed(int player) const {
    return std::any_of(calls.begin(), calls.end(),
                       [player](const Call& call) { return call.player == player && call.method == QLatin1String("dispose"); });
}

void FakeAudioPlayer::send(int player, const QCborMap& event) {
    // Before the screen listens to this player there is no sink, and the event is dropped, not
    // queued.
    if (const auto sink = m_sinks.find(player); sink != m_sinks.end()) {
        sink->second->success(event);
    }
}

void FakeAudioPlayer::position(int player, qint64 positionMs) {
    send(player, QCborMap{{QStringLiteral("type"), QStringLiteral("position")}, {QStringLiteral("positionMs"), positionMs}});
}

void FakeAudioPlayer::state(int player, const QString& state) {
    send(player, QCborMap{{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("state"), state}});
}

void FakeAudioPlayer::status(int player, const QString& status) {
    send(player, QCborMap{{QStringLiteral("type"), QStringLiteral("status")}, {QStringLiteral("status"), status}});
}

void FakeAudioPlayer::error(int player, const QString& message) {
    send(player, QCborMap{{QStringLiteral("type"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
}

}  // namespace zelmo::test
