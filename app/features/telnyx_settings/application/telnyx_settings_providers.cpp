/*
 * Wires the telephony settings into the provider graph: the repository depends on the session
 * client, and the settings depend on the repository and the signed-in user.
 */
#include "features/telnyx_settings/application/telnyx_settings_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {
namespace {

// Taking the pointer by value stores it in the coroutine frame, which keeps the repository alive
// until the load ends.
QCoro::Task<TelnyxSettings> loadSettings(std::shared_ptr<TelnyxSettingsRepository> repository) {
    QCoro::Task<TelnyxSettings> loading = repository->load();
    co_return co_await std::move(loading);
}

}  // namespace

const state::Provider<std::shared_ptr<TelnyxSettingsRepository>> telnyxSettingsRepositoryProvider{
    "telnyxSettingsRepository",
    [](state::Ref& ref) { return std::make_shared<TelnyxSettingsRepository>(*ref.watch(sessionClientProvider)); }};

const state::FutureProvider<TelnyxSettings> telnyxSettingsProvider{
    "telnyxSettings", [](state::Ref& ref) {
        // The value is not used; watching it is what makes a profile change load the settings
        // again.
        ref.watch(signedInUserProvider);
        return loadSettings(ref.watch(telnyxSettingsRepositoryProvider));
    }};

const state::AsyncNotifierProvider<TelnyxBalanceNotifier> telnyxBalanceProvider{"telnyxBalance"};

}  // namespace zelmo
