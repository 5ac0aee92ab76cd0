/*
 * Loads the pending callbacks through the dispositions' repository and offers them as one future
 * provider.
 */
#include "features/dashboard/application/due_callbacks_provider.h"

#include "features/softphone/data/disposition_repository.h"

#include <memory>

namespace zelmo {
namespace {

// Holding the repository by value keeps it alive until the read has finished.
QCoro::Task<std::vector<DueCallback>> load(std::shared_ptr<DispositionRepository> repository) {
    QCoro::Task<std::vector<DueCallback>> read = repository->dueCallbacks();
    co_return co_await std::move(read);
}

}  // namespace

const state::FutureProvider<std::vector<DueCallback>> dueCallbacksProvider{
    "dueCallbacks", [](state::Ref& ref) { return load(ref.watch(dispositionRepositoryProvider)); }};

}  // namespace zelmo
