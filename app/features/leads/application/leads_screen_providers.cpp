/*
 * Holds the filters of the leads page and the list that depends on them. The filters start out as
 * narrowing nothing: no batch, no status, an empty search and callbacks-only off. The list
 * provider watches them along with the user and the repository, so a change in one of these starts
 * a new load with the current values.
 */
#include "features/leads/application/leads_screen_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "features/leads/application/lead_repository_provider.h"

namespace zelmo::detail {

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> batchFilterProvider{
    "leadsBatchFilter", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};
const state::NotifierProvider<ValueNotifier<std::optional<LeadCallStatus>>> statusFilterProvider{
    "leadsStatusFilter", ValueNotifier<std::optional<LeadCallStatus>>::starting(std::nullopt)};
const state::NotifierProvider<ValueNotifier<QString>> searchProvider{"leadsSearch",
                                                                     ValueNotifier<QString>::starting(QString())};
const state::NotifierProvider<ValueNotifier<bool>> callbacksOnlyProvider{"leadsCallbacksOnly",
                                                                         ValueNotifier<bool>::starting(false)};

const state::FutureProvider<std::vector<Lead>> leadsProvider{
    "leads", [](state::Ref& ref) -> QCoro::Task<std::vector<Lead>> {
        // Everything is watched before the signed-in check and before the first suspension, so the
        // dependencies are the same whether or not somebody is signed in.
        const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
        const std::shared_ptr<LeadRepository> repository = ref.watch(leadRepositoryProvider);
        const std::optional<QString> batch = ref.watch(batchFilterProvider);
        const std::optional<LeadCallStatus> status = ref.watch(statusFilterProvider);
        const QString search = ref.watch(searchProvider);
        const bool callbacksOnly = ref.watch(callbacksOnlyProvider);
        if (!signedIn) {
            co_return std::vector<Lead>{};
        }
        // An empty agent leaves the list open to everyone's leads; only the agent role is tied to
        // its own id.
        const std::optional<QString> agent =
            signedIn->role == AppRole::agent ? std::optional<QString>(signedIn->id) : std::nullopt;
        QCoro::Task<std::vector<Lead>> listed = repository->leads(agent, batch, status, callbacksOnly, search);
        co_return co_await std::move(listed);
    }};

}  // namespace zelmo::detail
