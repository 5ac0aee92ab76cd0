/*
 * Supplies the balance chip by two paths: build() reads it for a super admin, and readAgain()
 * pushes a fresh reading into the same state.
 */
#include "features/telnyx_settings/application/telnyx_balance_notifier.h"

#include "features/auth/application/signed_in_user.h"
#include "features/telnyx_settings/application/telnyx_settings_providers.h"

namespace zelmo {

QCoro::Task<std::optional<BalanceChipValue>> TelnyxBalanceNotifier::build(state::Ref& ref) {
    const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
    m_superAdmin = signedIn && signedIn->role == AppRole::superAdmin;
    // Watched before the early return, so readAgain() has a repository for other roles too.
    m_repository = ref.watch(telnyxSettingsRepositoryProvider);
    if (!m_superAdmin) {
        co_return std::nullopt;
    }
    // The local copy keeps this repository alive if a rebuild replaces the member during the wait.
    const std::shared_ptr<TelnyxSettingsRepository> repository = m_repository;
    QCoro::Task<TelnyxBalance> reading = repository->balance();
    const TelnyxBalance balance = co_await std::move(reading);
    co_return BalanceChipValue{balance.balance, balance.currency};
}

QCoro::Task<TelnyxBalance> TelnyxBalanceNotifier::readAgain() {
    const auto alive = keepAlive();
    const std::shared_ptr<TelnyxSettingsRepository> repository = m_repository;
    QCoro::Task<TelnyxBalance> reading = repository->balance();
    TelnyxBalance balance = co_await std::move(reading);
    // Tested after the wait, so the role that counts is the current one. A failed read throws
    // before this point and leaves the state alone.
    if (m_superAdmin) {
        setState(state::AsyncValue<std::optional<BalanceChipValue>>::data(BalanceChipValue{balance.balance, balance.currency}));
    }
    co_return balance;
}

}  // namespace zelmo
