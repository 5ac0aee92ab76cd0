/*
 * A session job that hangs up one call through the repository, then invalidates the active call
 * details.
 */
#include "features/calls/application/active_call_hangup.h"

#include "features/calls/application/call_repository_provider.h"
#include "features/calls/application/active_calls_providers.h"

#include "state/provider_container.h"

namespace zelmo {

ActiveCallHangup::ActiveCallHangup(state::ProviderContainer& container, ActionReporter reporter, CallLog call)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Ending the call")), m_call(std::move(call)) {}

QCoro::Task<> ActiveCallHangup::run() {
    // The local shared pointer keeps the repository alive while the coroutine is suspended.
    const std::shared_ptr<CallRepository> repository = container().read(callRepositoryProvider);
    co_await step(repository->hangup(m_call));
    // Comes after the awaited step, so it does not run before that finishes.
    container().invalidate(activeCallDetailsProvider);
}

}  // namespace zelmo
