#pragma once

#include "base/clock.h"
#include "features/softphone/application/preloaded_tone.h"
#include "shared/providers/audio_player_factory_provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo {

// The incoming ring tone and the outbound ringback.
enum class CallTone { ring, ringback };

// Plays one call tone at a time, looped, each play on a fresh player (see PreloadedTone); a tone can
// be loaded ahead of its start, so that it sounds the moment it starts. Every start and stop moves a
// generation on, and a play that finishes loading after a later start or stop stays silent, so at
// most the newest tone sounds; a start of the tone that already sounds leaves it going. Without
// players (no audio plug-in) nothing plays.
class CallTonePlayer {
public:
    static constexpr const char* kRingTone = "incoming_call.mp3";
    static constexpr const char* kRingback = "brevalune-phone-ringtone-normal-444775.mp3";

    // `assetsFolder` holds the two tone files; `isDue` is asked right before a loaded tone plays.
    CallTonePlayer(AudioPlayerFactory makePlayer, QString assetsFolder, Clock& clock, std::function<bool()> isDue);
    ~CallTonePlayer();
    CallTonePlayer(const CallTonePlayer&) = delete;
    CallTonePlayer& operator=(const CallTonePlayer&) = delete;

    // Loads the tone for its next start, unless a fresh load is ready or under way.
    void prepare(CallTone tone);
    void start(CallTone tone);
    void stop();

private:
    QCoro::Task<> play(std::shared_ptr<PreloadedTone> tone, int generation);
    QCoro::Task<> load(std::shared_ptr<PreloadedTone> tone);
    QCoro::Task<> stopPlaying(std::shared_ptr<PreloadedTone> tone);
    // The prepared play of the tone while it is fresh, else a new one; none without a player.
    std::shared_ptr<PreloadedTone> take(CallTone tone);

    AudioPlayerFactory m_makePlayer;
    QString m_assetsFolder;
    Clock& m_clock;
    std::function<bool()> m_isDue;
    std::shared_ptr<PreloadedTone> m_preparedRing;
    std::shared_ptr<PreloadedTone> m_preparedRingback;
    std::shared_ptr<PreloadedTone> m_playing;
    // The tone started last, until it stops or turns out not to be due.
    std::optional<CallTone> m_sounding;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo
