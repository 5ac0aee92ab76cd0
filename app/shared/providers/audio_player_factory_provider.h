#pragma once

#include "platform/audio_player_client.h"

#include "state/provider.h"

#include <functional>
#include <memory>

namespace zelmo {

using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayerClient>()>;

// Makes audio players on the engine's messenger. Until the start-up provides one it makes none, and
// whatever would play stays silent.
inline const state::Provider<AudioPlayerFactory> audioPlayerFactoryProvider{
    "audioPlayerFactory", [](state::Ref&) { return AudioPlayerFactory([] { return std::unique_ptr<AudioPlayerClient>(); }); }, state::global};

}  // namespace zelmo
