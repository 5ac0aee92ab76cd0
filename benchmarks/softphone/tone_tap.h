#pragma once

#include "engine/binary_messenger.h"
#include "plugins/audio_player_plugin.h"

#include <QElapsedTimer>

#include <optional>

namespace zelmo::bench {

// The real audio-player plug-in behind a tap: the application's tone players talk to `appSide`, and
// every message passes through unchanged. The tap notes when the first method call after `arm` went
// by; the softphone starts its ring tone the moment an invite arrives, so that is the invite's arrival.
class ToneTap {
public:
    explicit ToneTap(const QElapsedTimer& clock);

    void arm() { m_first.reset(); }
    // Milliseconds on the clock; none since `arm`.
    const std::optional<qint64>& firstCall() const { return m_first; }

    engine::BinaryMessenger appSide;

private:
    void relay(const QString& channel, bool noted);

    const QElapsedTimer& m_clock;
    engine::BinaryMessenger m_in;
    engine::BinaryMessenger m_out;
    engine::BinaryMessenger m_pluginSide;
    std::optional<plugins::AudioPlayerPlugin> m_plugin;
    std::optional<qint64> m_first;
};

}  // namespace zelmo::bench
