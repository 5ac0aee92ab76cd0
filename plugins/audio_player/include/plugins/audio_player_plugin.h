#pragma once

#include "engine/method_channel.h"
#include "engine/plugin.h"
#include "native_plugin_entry_points.h"
#include "plugins/audio_player_session.h"

#include "base/clock.h"

#include <chrono>
#include <map>
#include <memory>

namespace zelmo::plugins {

// Plays audio files and streams, any number of players at once, each known by the id "create"
// gave. Sources are http(s) or file URLs, or local paths.
class AudioPlayerPlugin : public engine::Plugin {
public:
    // A load that is not ready within `loadTimeout` on `clock` fails.
    explicit AudioPlayerPlugin(engine::BinaryMessenger& messenger, Clock& clock = Clock::system(),
                               std::chrono::milliseconds loadTimeout = std::chrono::seconds(20));
    ~AudioPlayerPlugin() override;

private:
    QCoro::Task<QCborValue> handle(const engine::MethodCall& call);
    AudioPlayerSession& session(const engine::MethodCall& call);
    static QUrl sourceUrl(const QString& source);

    engine::BinaryMessenger& m_messenger;
    Clock& m_clock;
    std::chrono::milliseconds m_loadTimeout;
    engine::MethodChannel m_channel;
    std::map<int, std::unique_ptr<AudioPlayerSession>> m_sessions;
    int m_nextId = 1;
    std::shared_ptr<void> m_alive = std::make_shared<int>();  // expires with the plug-in
};

}  // namespace zelmo::plugins
