#include "features/softphone/application/due_callbacks_provider.h"

#include "features/softphone/data/disposition_repository.h"

#include <memory>

namespace zelmo {
namespace {

QCoro::Task<std::vector<DueCallback>> load(std::shared_ptr<DispositionRepository> repository) {
    QCoro::Task<std::vector<DueCallback>> read = repository->dueCallbacks();
    co_return co_await std::move(read);
}

}  // namespace

const state::FutureProvider<std::vector<DueCallback>> dueCallbacksProvider{
    "dueCallbacks", [](state::Ref& ref) { return load(ref.watch(dispositionRepositoryProvider)); }};

QCoro::Task<> completeDueCallback(state::ProviderContainer& container, QString id) {
    // The repository is held for the whole write; the container outlives every page, so the list is
    // read again even when the page that asked has gone.
    std::shared_ptr<DispositionRepository> repository = container.read(dispositionRepositoryProvider);
    QCoro::Task<> completing = repository->completeCallback(std::move(id));
    co_await std::move(completing);
    container.invalidate(dueCallbacksProvider);
}

}  // namespace zelmo
