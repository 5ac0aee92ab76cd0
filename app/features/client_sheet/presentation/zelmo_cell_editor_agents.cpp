/*
 * Supplies the agent list as a provider that watches the repository provider and asks that
 * repository for its agents, so a change of repository makes the list load again.
 */
#include "features/client_sheet/presentation/zelmo_cell_editor_agents.h"

#include "features/client_sheet/application/zelmo_repository_provider.h"

namespace zelmo {

const state::FutureProvider<std::vector<ZelmoRepository::Agent>> zelmoAgentsProvider{
    "zelmoAgents", [](state::Ref& ref) -> QCoro::Task<std::vector<ZelmoRepository::Agent>> {
        const std::shared_ptr<ZelmoRepository> repository = ref.watch(zelmoRepositoryProvider);
        QCoro::Task<std::vector<ZelmoRepository::Agent>> agents = repository->agents();
        co_return co_await std::move(agents);
    }};

}  // namespace zelmo
