#include "recording_audio_player.h"

#include <QFileInfo>

namespace zelmo::testing {

RecordingAudioPlayer::RecordingAudioPlayer(engine::BinaryMessenger& platform)
    : m_channel(platform, QStringLiteral("zelmo/audio_player")), m_platform(platform) {
    m_channel.setMethodCallHandler([this](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        const QCborMap arguments = call.arguments.toMap();
        calls.push_back(Call{call.method, arguments});
        if (call.method == QLatin1String("create")) {
            const int id = ++m_nextPlayer;
            auto events = std::make_unique<engine::EventChannel>(m_platform, QStringLiteral("zelmo/audio_player/events/%1").arg(id));
            events->setStreamHandler([](const QCborValue&, std::shared_ptr<engine::EventSink>) {});
            m_events.push_back(std::move(events));
            co_return QCborValue(id);
        }
        if (call.method == QLatin1String("setSource")) {
            co_await loading;
            m_source = QFileInfo(arguments.value(QStringLiteral("source")).toString()).fileName();
            m_playing = false;
        } else if (call.method == QLatin1String("play")) {
            m_playing = true;
        } else if (call.method == QLatin1String("stop") || call.method == QLatin1String("pause")) {
            m_playing = false;
        }
        co_return QCborValue(QCborValue::Null);
    });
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
    int count = 0;
    for (const Call& call : calls) {
        count += call.method == method ? 1 : 0;
    }
    return count;
}

}  // namespace zelmo::testing
