/*
 * Loads the caller-ID options of the signed-in user from the softphone repository; when nobody is
 * signed in, the list is empty and the repository is not asked.
 */
#include "features/softphone/application/caller_id_options_provider.h"

#include "features/auth/application/signed_in_user.h"
#include "features/softphone/data/softphone_repository.h"

namespace zelmo {

const state::FutureProvider<QList<CallerIdOption>> callerIdOptionsProvider{
    "callerIdOptions", [](state::Ref& ref) -> QCoro::Task<QList<CallerIdOption>> {
        // Both providers are watched before the early return, so a signed-out result depends on
        // them too.
        const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
        const std::shared_ptr<SoftphoneRepository> repository = ref.watch(softphoneRepositoryProvider);
        if (!signedIn) {
            co_return QList<CallerIdOption>();
        }
        QCoro::Task<QList<CallerIdOption>> loading = repository->callerIdOptions(signedIn->id);
        co_return co_await std::move(loading);
    }};

}  // namespace zelmo
