/*
 * Wires the voicemail feature into the provider container: the repository, the live list built on
 * it, and the options of the audio cache.
 */
#include "features/voicemail/application/voicemail_providers.h"

#include "shared/providers/app_clock_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {

const state::Provider<std::shared_ptr<VoicemailRepository>> voicemailRepositoryProvider{
    "voicemailRepository", [](state::Ref& ref) {
        // Watching the client rebuilds the repository when it changes, while the clock is only
        // read and causes no rebuild. The repository keeps references to both, so they must
        // outlive it.
        return std::make_shared<VoicemailRepository>(*ref.watch(sessionClientProvider), *ref.read(appClockProvider));
    }};

const state::StreamProvider<std::vector<Voicemail>> voicemailStreamProvider{
    "voicemailStream", [](state::Ref& ref, state::StreamSink<std::vector<Voicemail>> sink) {
        const std::shared_ptr<VoicemailRepository> repository = ref.watch(voicemailRepositoryProvider);
        // The dispose callback shares ownership of the subscription, keeping it alive until the
        // provider is disposed of and cancels it.
        auto watch = std::make_shared<supabase::Subscription>(repository->watch(
            [sink](std::vector<Voicemail> messages) { sink.add(std::move(messages)); },
            [sink](std::exception_ptr error) { sink.addError(std::move(error)); }));
        ref.onDispose([watch] { watch->cancel(); });
    }};

const state::Provider<VoicemailCacheOptions> voicemailCacheOptionsProvider{
    "voicemailCacheOptions", [](state::Ref& ref) {
        VoicemailCacheOptions options;
        options.clock = ref.watch(appClockProvider);
        return options;
    }};

}  // namespace zelmo
