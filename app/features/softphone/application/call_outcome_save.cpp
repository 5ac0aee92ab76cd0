#include "features/softphone/application/call_outcome_save.h"

#include "features/auth/application/session_operations.h"
#include "features/leads/application/lead_repository_provider.h"
#include "features/softphone/application/due_callbacks_provider.h"
#include "features/softphone/data/disposition_repository.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

QCoro::Task<> CallOutcomeSave::save(state::ProviderContainer& container, Outcome outcome) {
    const std::shared_ptr<SessionOperation> operation =
        container.read(sessionOperationsProvider)->start(QStringLiteral("Saving the call outcome"));
    const std::shared_ptr<DispositionRepository> repository = container.read(dispositionRepositoryProvider);
    QCoro::Task<> saving = repository->save(std::move(outcome.callLogId), std::move(outcome.disposition), std::move(outcome.notes),
                                            outcome.callbackAt, outcome.contactStatus);
    co_await operation->step(std::move(saving));
    container.invalidate(dueCallbacksProvider);
    // The server moved the caller's lead of this person along with the outcome.
    container.invalidate(leadRepositoryProvider);
}

}  // namespace zelmo
