/*
 * Wires the repository and the two lists read through it into providers. Both lists watch the
 * repository provider, so a new repository makes them load again.
 */
#include "features/phone_numbers/application/phone_number_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {
namespace {

// Taking the shared pointer by value stores it in the coroutine, which keeps the repository alive
// until the read ends. The repository's own coroutines capture only a bare this.
QCoro::Task<std::vector<OwnedNumber>> loadOwned(std::shared_ptr<PhoneNumberRepository> repository) {
    QCoro::Task<std::vector<OwnedNumber>> reading = repository->owned();
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<AssignableUser>> loadUsers(std::shared_ptr<PhoneNumberRepository> repository) {
    QCoro::Task<std::vector<AssignableUser>> reading = repository->assignableUsers();
    co_return co_await std::move(reading);
}

}  // namespace

const state::Provider<std::shared_ptr<PhoneNumberRepository>> phoneNumberRepositoryProvider{
    "phoneNumberRepository", [](state::Ref& ref) {
        // Watched only to be rebuilt on a new revision; the value itself is not used.
        ref.watch(databaseRevisionProvider);
        return std::make_shared<PhoneNumberRepository>(*ref.watch(sessionClientProvider));
    }};

const state::FutureProvider<std::vector<OwnedNumber>> ownedNumbersProvider{
    "ownedNumbers", [](state::Ref& ref) {
        // The user is not passed to the query. Watching it makes the list load again when it
        // changes.
        ref.watch(signedInUserProvider);
        return loadOwned(ref.watch(phoneNumberRepositoryProvider));
    }};

const state::FutureProvider<std::vector<AssignableUser>> assignableUsersProvider{
    "assignableUsers", [](state::Ref& ref) { return loadUsers(ref.watch(phoneNumberRepositoryProvider)); }};

}  // namespace zelmo
