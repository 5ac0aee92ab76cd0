/*
 * Feeds the signed-in user's call history into a stream, passing on the lists and errors that the
 * repository's subscription delivers.
 */
#include "features/softphone/presentation/mobile_recent_calls_provider.h"

#include "features/auth/application/signed_in_user.h"
#include "features/calls/application/call_repository_provider.h"

#include <memory>

namespace zelmo::detail {

const state::StreamProvider<std::vector<CallLog>> mobileRecentCallsProvider{
    "mobileRecentCalls", [](state::Ref& ref, state::StreamSink<std::vector<CallLog>> sink) {
        const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
        if (!signedIn) {
            sink.add({});
            return;
        }
        const auto repository = ref.watch(callRepositoryProvider);
        // The shared pointer is copied into the dispose callback, which keeps the subscription
        // alive after this function returns and cancels it when the provider is disposed.
        auto subscription = std::make_shared<supabase::Subscription>(repository->watchHistory(
            signedIn->id, [sink](std::vector<CallLog> calls) { sink.add(std::move(calls)); },
            [sink](std::exception_ptr error) { sink.addError(std::move(error)); }));
        ref.onDispose([subscription] { subscription->cancel(); });
    }};

}  // namespace zelmo::detail
