#include "features/softphone/application/caller_id_options_provider.h"

#include "features/auth/application/session_controller.h"
#include "features/softphone/data/softphone_repository.h"

namespace zelmo {

const state::FutureProvider<QList<CallerIdOption>> callerIdOptionsProvider{
    "callerIdOptions", [](state::Ref& ref) -> QCoro::Task<QList<CallerIdOption>> {
        const std::optional<Profile> profile = ref.watch(currentProfileProvider);
        const std::shared_ptr<SoftphoneRepository> repository = ref.watch(softphoneRepositoryProvider);
        if (!profile) {
            co_return QList<CallerIdOption>();
        }
        QCoro::Task<QList<CallerIdOption>> loading = repository->callerIdOptions(profile->id());
        co_return co_await std::move(loading);
    }};

}  // namespace zelmo
