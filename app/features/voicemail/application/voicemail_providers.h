#pragma once

#include "features/voicemail/data/voicemail_audio_cache_io.h"
#include "features/voicemail/data/voicemail_repository.h"
#include "features/voicemail/domain/voicemail.h"

#include "state/provider.h"
#include "state/stream_provider.h"

#include <memory>
#include <vector>

namespace zelmo {

// Made again only when the backend client changes (not on database revisions).
extern const state::Provider<std::shared_ptr<VoicemailRepository>> voicemailRepositoryProvider;

// The live mailbox. Stays subscribed once first watched, for the rest of the run; invalidating it
// subscribes again.
extern const state::StreamProvider<std::vector<Voicemail>> voicemailStreamProvider;

// Where the player caches voicemail audio (the application's temporary folder and clock). Tests
// point it at a folder of their own.
extern const state::Provider<VoicemailCacheOptions> voicemailCacheOptionsProvider;

}  // namespace zelmo
