#pragma once

#include "base/clock.h"
#include "platform/audio_player_client.h"

#include "supabase/single_flight.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo {

// One play of a call tone on an audio player of its own, looped at full volume, that can be loaded
// ahead of its start. A player is played once: Qt's GStreamer backend stays silent when a player
// plays its source again, and also when a loaded source waits a few seconds before it plays, so a
// load counts as fresh for one second only.
class PreloadedTone {
public:
    PreloadedTone(std::unique_ptr<AudioPlayerClient> player, QString source, Clock& clock);
    ~PreloadedTone();
    PreloadedTone(const PreloadedTone&) = delete;
    PreloadedTone& operator=(const PreloadedTone&) = delete;

    // Creates the player and loads the tone; joins a load under way. Throws what the player reports.
    QCoro::Task<> load();
    // Still loading, or loaded less than a second ago.
    bool isFresh() const;
    // Plays the tone; call it once `load` has finished. Throws what the player reports.
    QCoro::Task<> play();
    QCoro::Task<> stop();

private:
    std::unique_ptr<AudioPlayerClient> m_player;
    QString m_source;
    Clock& m_clock;
    std::optional<QDateTime> m_loadedAt;
    bool m_loading = false;
    supabase::SingleFlight<bool> m_load;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo
