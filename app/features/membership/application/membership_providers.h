#pragma once

#include "features/membership/data/membership_repository.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QHash>

#include <memory>

namespace zelmo {

extern const state::Provider<std::shared_ptr<MembershipRepository>> membershipRepositoryProvider;

// Each is read once and kept; the membership screens invalidate one after their own change. The four
// member providers are read again for another signed-in user.
extern const state::FutureProvider<Json> memberBillsProvider;
extern const state::FutureProvider<Json> memberSubscriptionProvider;
extern const state::FutureProvider<Json> memberPaymentsProvider;
extern const state::FutureProvider<Json> privateMemberLeadsProvider;
extern const state::FutureProvider<QHash<QString, int>> membershipAdminSummaryProvider;
extern const state::FutureProvider<Json> membershipMembersProvider;
extern const state::FutureProvider<Json> membershipPlansProvider;
extern const state::FutureProvider<Json> membershipSubscriptionsProvider;
extern const state::FutureProvider<Json> membershipBillsAdminProvider;
extern const state::FutureProvider<Json> membershipPaymentsProvider;
extern const state::FutureProvider<Json> membershipPaymentSettingsProvider;

}  // namespace zelmo
