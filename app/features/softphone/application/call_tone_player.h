#pragma once

#include "platform/audio_player_client.h"

#include "supabase/single_flight.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace zelmo {

// The incoming ring tone and the outbound ringback.
enum class CallTone { ring, ringback };

// Plays one call tone at a time on one audio player, looped. Every start and stop moves a generation
// on, and a play that finishes loading after a later start or stop stays silent, so at most the newest
// tone sounds. Without a player (no audio plug-in) nothing plays.
class CallTonePlayer {
public:
    static constexpr const char* kRingTone = "incoming_call.mp3";
    static constexpr const char* kRingback = "brevalune-phone-ringtone-normal-444775.mp3";

    // `assetsFolder` holds the two tone files; `isDue` is asked right before a loaded tone plays.
    CallTonePlayer(std::unique_ptr<AudioPlayerClient> player, QString assetsFolder, std::function<bool()> isDue);
    ~CallTonePlayer();
    CallTonePlayer(const CallTonePlayer&) = delete;
    CallTonePlayer& operator=(const CallTonePlayer&) = delete;

    void start(CallTone tone);
    void stop();

private:
    QCoro::Task<> play(CallTone tone, int generation);
    QCoro::Task<bool> ensureCreated();

    std::unique_ptr<AudioPlayerClient> m_player;
    QString m_assetsFolder;
    std::function<bool()> m_isDue;
    int m_generation = 0;
    bool m_created = false;
    supabase::SingleFlight<bool> m_creating;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo
