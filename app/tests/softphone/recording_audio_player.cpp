/*
 * Answers the app's audio-player method calls from memory and keeps what tests ask about. One
 * handler logs each call and then updates the addressed player; the const queries read that log,
 * the player map and the list of started sources. Logging comes before the work, so a setSource
 * still held at the gate already shows in trail() and countOf().
 */
#include "recording_audio_player.h"

#include <QFileInfo>

#include <algorithm>

namespace zelmo::testing {

RecordingAudioPlayer::RecordingAudioPlayer(engine::BinaryMessenger& platform)
    : m_channel(platform, QStringLiteral("zelmo/audio_player")), m_platform(platform) {
    m_channel.setMethodCallHandler([this](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        const QCborMap arguments = call.arguments.toMap();
        calls.push_back(Call{call.method, arguments});
        if (call.method == QLatin1String("create")) {
            // No entry is erased, so successive creates number the players 1, 2, 3.
            const qint64 id = static_cast<qint64>(m_players.size()) + 1;
            m_players[id] = Player{};
            auto events = std::make_unique<engine::EventChannel>(m_platform, QStringLiteral("zelmo/audio_player/events/%1").arg(id));
            events->setStreamHandler([](const QCborValue&, std::shared_ptr<engine::EventSink>) {});
            m_events.push_back(std::move(events));
            co_return QCborValue(id);
        }
        const qint64 id = arguments.value(QStringLiteral("id")).toInteger();
        if (call.method == QLatin1String("setSource")) {
            co_await loading;
            // Replacing the whole entry also clears `playing`: a new source stays silent until the
            // next play.
            m_players[id] = Player{QFileInfo(arguments.value(QStringLiteral("source")).toString()).fileName(), false};
        } else if (call.method == QLatin1String("play")) {
            m_players[id].playing = true;
            // The name is stored at play time, so a later setSource does not change what playsOf()
            // counts.
            m_played.push_back(m_players[id].source);
        } else if (call.method == QLatin1String("stop") || call.method == QLatin1String("pause")) {
            m_players[id].playing = false;
        }
        co_return QCborValue(QCborValue::Null);
    });
}

QString RecordingAudioPlayer::playing() const {
    QStringList sources;
    for (const auto& [id, player] : m_players) {
        if (player.playing) {
            sources << player.source;
        }
    }
    // The map is ordered by id, so players 1 and 2 on a.mp3 and b.mp3 give "a.mp3+b.mp3" whichever
    // started first.
    return sources.join(u'+');
}

QStringList RecordingAudioPlayer::trail() const {
    QStringList methods;
    for (const Call& call : calls) {
        methods << (call.method == QLatin1String("setSource")
                        ? QStringLiteral("setSource:") + QFileInfo(call.arguments.value(QStringLiteral("source")).toString()).fileName()
                        : call.method);
    }
    return methods;
}

int RecordingAudioPlayer::countOf(const QString& method) const {
    return static_cast<int>(std::ranges::count_if(calls, [&](const Call& call) { return call.method == method; }));
}

int RecordingAudioPlayer::playsOf(const QString& file) const {
    return static_cast<int>(std::ranges::count(m_played, file));
}

}  // namespace zelmo::testing
