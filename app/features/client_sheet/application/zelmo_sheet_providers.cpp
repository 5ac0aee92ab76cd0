/*
 * Loads the sheet's years and column definitions through the repository. Both loaders take the
 * same path: watch the signed-in user, take the current repository, then await one read whose
 * failure passes on to the provider.
 */
#include "features/client_sheet/application/zelmo_sheet_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "features/client_sheet/application/zelmo_repository_provider.h"

namespace zelmo {

const state::FutureProvider<std::vector<ZelmoYear>> zelmoYearsProvider{
    "zelmoYears", [](state::Ref& ref) -> QCoro::Task<std::vector<ZelmoYear>> {
        // The value is not used; watching it is what makes the list load again.
        ref.watch(signedInUserProvider);
        const std::shared_ptr<ZelmoRepository> repository = ref.watch(zelmoRepositoryProvider);
        QCoro::Task<std::vector<ZelmoYear>> years = repository->years();
        co_return co_await std::move(years);
    }};

const state::FutureProvider<std::vector<ZelmoColumn>> zelmoColumnsProvider{
    "zelmoColumns", [](state::Ref& ref) -> QCoro::Task<std::vector<ZelmoColumn>> {
        ref.watch(signedInUserProvider);
        const std::shared_ptr<ZelmoRepository> repository = ref.watch(zelmoRepositoryProvider);
        QCoro::Task<std::vector<ZelmoColumn>> columns = repository->columns();
        co_return co_await std::move(columns);
    }};

}  // namespace zelmo
