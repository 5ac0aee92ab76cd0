/*
 * Bridges the repository's callback-based live call subscription into a provider stream: lists and
 * errors both go into the sink, and onDispose cancels the subscription.
 */
#include "features/calls/application/active_calls_provider.h"

#include "features/auth/application/signed_in_user.h"
#include "features/calls/application/call_repository_provider.h"

#include <memory>

namespace zelmo {

const state::StreamProvider<std::vector<CallLog>> activeCallsProvider{
    "activeCalls", [](state::Ref& ref, state::StreamSink<std::vector<CallLog>> sink) {
        // The value is not used; watching it only makes a change of user open the stream again.
        ref.watch(signedInUserProvider);
        const auto repository = ref.watch(callRepositoryProvider);
        auto subscription = std::make_shared<supabase::Subscription>(repository->watchActive(
            [sink](std::vector<CallLog> calls) { sink.add(std::move(calls)); },
            [sink](std::exception_ptr error) { sink.addError(std::move(error)); }));
        ref.onDispose([subscription] { subscription->cancel(); });
    }};

}  // namespace zelmo
