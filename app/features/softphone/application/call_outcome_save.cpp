/*
 * Writes one call outcome through the disposition repository, then marks the due callbacks and the
 * lead repository as outdated. The steps run in order in one coroutine, so a write that throws
 * skips both invalidations and leaves those providers as they were.
 */
#include "features/softphone/application/call_outcome_save.h"

#include "features/leads/application/lead_repository_provider.h"
#include "features/softphone/application/due_callbacks_provider.h"
#include "features/softphone/data/disposition_repository.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

CallOutcomeSave::CallOutcomeSave(state::ProviderContainer& container, ActionReporter reporter, Outcome outcome)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the call outcome")), m_outcome(std::move(outcome)) {}

QCoro::Task<> CallOutcomeSave::run() {
    const std::shared_ptr<DispositionRepository> repository = container().read(dispositionRepositoryProvider);
    co_await step(repository->save(m_outcome.callLogId, m_outcome.disposition, m_outcome.notes, m_outcome.callbackAt,
                                   m_outcome.contactStatus));
    // Has to follow the awaited write: a list read again any earlier could come back without the
    // new callback.
    container().invalidate(dueCallbacksProvider);
    // The server moved the caller's lead of this person along with the outcome.
    container().invalidate(leadRepositoryProvider);
}

}  // namespace zelmo
