/*
 * Turns method calls on one channel into actions on numbered audio sessions. A "create" call adds
 * a session to m_sessions and answers with its id; the other calls carry that id and are looked up
 * through session(), apart from "dispose", which erases directly. Failures leave handle() as a
 * ChannelError with a short code. Two calls can suspend: "create", until GStreamer is ready, and
 * "load", until the media settles.
 */
#include "plugins/audio_player_plugin.h"

#include "engine/plugin_registrar.h"
#include "plugins/gst_runtime.h"

#include <QFileInfo>

namespace zelmo::plugins {

AudioPlayerPlugin::AudioPlayerPlugin(engine::BinaryMessenger& messenger, Clock& clock, std::chrono::milliseconds loadTimeout)
    : m_messenger(messenger), m_clock(clock), m_loadTimeout(loadTimeout), m_channel(messenger, QStringLiteral("zelmo/audio_player")) {
    m_channel.setMethodCallHandler([this](const engine::MethodCall& call) { return handle(call); });
}

AudioPlayerPlugin::~AudioPlayerPlugin() = default;

QUrl AudioPlayerPlugin::sourceUrl(const QString& source) {
    const QUrl url(source, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file")) {
        return url;
    }
    // "/music/a.mp3" has no scheme and becomes a file URL, with characters such as '#' kept as
    // part of the path. "a.mp3" is relative and is refused.
    if (url.scheme().isEmpty() && QFileInfo(source).isAbsolute()) {
        return QUrl::fromLocalFile(source);
    }
    throw engine::ChannelError(QStringLiteral("bad_source"), QStringLiteral("sources are http(s) or file URLs or absolute paths"));
}

AudioPlayerSession& AudioPlayerPlugin::session(const engine::MethodCall& call) {
    // An id that is not a number reads as 0, which matches no player because ids start at 1.
    const auto it = m_sessions.find(static_cast<int>(call.argument(QStringLiteral("id")).toInteger()));
    if (it == m_sessions.end()) {
        throw engine::ChannelError(QStringLiteral("no_player"), QStringLiteral("no player with this id"));
    }
    return *it->second;
}

QCoro::Task<QCborValue> AudioPlayerPlugin::handle(const engine::MethodCall& call) {
    const QString& m = call.method;
    if (m == QLatin1String("create")) {
        // Qt Multimedia plays through GStreamer here: a player made while GStreamer is still
        // starting would hold the UI thread until it has.
        if (!GstRuntime::isReady()) {
            // The plug-in may be destroyed during the wait. This weak handle lives in the
            // coroutine itself, so it can be checked afterwards without touching any member.
            const std::weak_ptr<void> alive = m_alive;
            co_await GstRuntime::ready();
            if (alive.expired()) {
                throw engine::ChannelError(QStringLiteral("closed"), QStringLiteral("the audio player plug-in has ended"));
            }
        }
        const int id = m_nextId++;
        m_sessions.emplace(id, std::make_unique<AudioPlayerSession>(m_messenger, id, m_clock, m_loadTimeout));
        co_return id;
    }
    if (m == QLatin1String("dispose")) {
        // Erasing destroys the session, which settles a load still waiting with an error. An
        // unknown id erases nothing, so a repeated dispose succeeds.
        m_sessions.erase(static_cast<int>(call.argument(QStringLiteral("id")).toInteger()));
        co_return QCborValue(QCborValue::Null);
    }
    // The lookup comes before the method name is compared, so an unknown method with an unknown id
    // answers "no_player".
    AudioPlayerSession& player = session(call);
    if (m == QLatin1String("load")) {
        // The player may be disposed while this waits: nothing below touches it.
        AudioPlayerLoad::Awaiter loading = player.load(sourceUrl(call.argument(QStringLiteral("source")).toString()));
        const std::optional<QString> error = co_await loading;
        if (error) {
            throw engine::ChannelError(QStringLiteral("load_failed"), *error);
        }
    } else if (m == QLatin1String("setSource")) {
        player.setSource(sourceUrl(call.argument(QStringLiteral("source")).toString()));
    } else if (m == QLatin1String("play")) {
        player.play();
    } else if (m == QLatin1String("pause")) {
        player.pause();
    } else if (m == QLatin1String("stop")) {
        player.stop();
    } else if (m == QLatin1String("seek")) {
        player.seek(call.argument(QStringLiteral("positionMs")).toInteger());
    } else if (m == QLatin1String("setRate")) {
        // Without a numeric rate the player runs at normal speed, 1.0.
        player.setRate(call.argument(QStringLiteral("rate")).toDouble(1.0));
    } else if (m == QLatin1String("setVolume")) {
        player.setVolume(call.argument(QStringLiteral("volume")).toDouble(1.0));
    } else if (m == QLatin1String("setLooping")) {
        player.setLooping(call.argument(QStringLiteral("looping")).toBool());
    } else {
        throw engine::ChannelError::notImplemented(m);
    }
    co_return QCborValue(QCborValue::Null);
}

}  // namespace zelmo::plugins

// Uses the constructor's defaults: the system clock and a load time-out of 20 seconds.
extern "C" void zelmo_audio_player_plugin_register(ZelmoPluginRegistrarRef ref) {
    auto* registrar = zelmo::engine::PluginRegistrar::fromRef(ref);
    registrar->addPlugin(std::make_unique<zelmo::plugins::AudioPlayerPlugin>(registrar->messenger()));
}
