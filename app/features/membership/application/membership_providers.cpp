/*
 * Defines the cached reads of the membership area, built on one shared repository provider. Member
 * reads also depend on the signed-in user's id, while administrator reads depend on the repository
 * alone. The reads pass through small coroutines that own a shared pointer to the repository, so a
 * read under way keeps its repository even when the provider has moved on to another. Jobs
 * elsewhere invalidate these providers after a write.
 */
#include "features/membership/application/membership_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {
namespace {

using Read = QCoro::Task<Json> (MembershipRepository::*)() const;

// The signed-in user's id, so that a member's rows are read again for another user.
const state::Provider<std::optional<QString>> memberUserIdProvider{"memberUserId", [](state::Ref& ref) {
                                                                       // Reduces the signed-in user to the id, or nullopt
                                                                       // when nobody is signed in, so the member reads
                                                                       // depend on who the user is and not on the user's
                                                                       // other details.
                                                                       const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
                                                                       return signedIn ? std::optional<QString>(signedIn->id) : std::nullopt;
                                                                   }};

// The pointer is taken by value and so lives in the coroutine's frame. The task made by the member
// call holds a plain `this`, which stays valid until the awaited read ends.
QCoro::Task<Json> readWith(std::shared_ptr<MembershipRepository> repository, Read read) {
    QCoro::Task<Json> rows = ((*repository).*read)();
    co_return co_await std::move(rows);
}

// Takes a member function matching Read: const, without arguments, giving Json. Name and function
// pointer are captured by value, since the provider runs the lambda long after this call returns.
state::FutureProvider<Json> adminRead(const char* name, Read read) {
    return state::FutureProvider<Json>{name, [read](state::Ref& ref) { return readWith(ref.watch(membershipRepositoryProvider), read); }};
}

state::FutureProvider<Json> memberRead(const char* name, Read read) {
    return state::FutureProvider<Json>{name, [read](state::Ref& ref) {
                                           // The value is dropped on purpose: watching is what
                                           // ties the rows to the user. Without this line one
                                           // member's cached rows would stay for the next user.
                                           ref.watch(memberUserIdProvider);
                                           return readWith(ref.watch(membershipRepositoryProvider), read);
                                       }};
}

// Does the work of readWith for the summary, whose QHash result does not fit the Read signature.
QCoro::Task<QHash<QString, int>> readSummary(std::shared_ptr<MembershipRepository> repository) {
    QCoro::Task<QHash<QString, int>> summary = repository->adminSummary();
    co_return co_await std::move(summary);
}

}  // namespace

// The repository keeps references to the client and the clock, not copies. The client is watched,
// so a replaced client gives a new repository and the reads that watch it follow.
const state::Provider<std::shared_ptr<MembershipRepository>> membershipRepositoryProvider{
    "membershipRepository",
    [](state::Ref& ref) { return std::make_shared<MembershipRepository>(*ref.watch(sessionClientProvider), *ref.read(appClockProvider)); }};

const state::FutureProvider<Json> memberBillsProvider = memberRead("memberBills", &MembershipRepository::myBills);
const state::FutureProvider<Json> memberSubscriptionProvider = memberRead("memberSubscription", &MembershipRepository::mySubscription);
const state::FutureProvider<Json> memberPaymentsProvider = memberRead("memberPayments", &MembershipRepository::myPayments);
const state::FutureProvider<Json> privateMemberLeadsProvider = memberRead("privateMemberLeads", &MembershipRepository::privateLeads);
const state::FutureProvider<QHash<QString, int>> membershipAdminSummaryProvider{
    "membershipAdminSummary", [](state::Ref& ref) { return readSummary(ref.watch(membershipRepositoryProvider)); }};
const state::FutureProvider<Json> membershipMembersProvider = adminRead("membershipMembers", &MembershipRepository::members);
const state::FutureProvider<Json> membershipPlansProvider = adminRead("membershipPlans", &MembershipRepository::plans);
const state::FutureProvider<Json> membershipSubscriptionsProvider =
    adminRead("membershipSubscriptions", &MembershipRepository::subscriptions);
const state::FutureProvider<Json> membershipBillsAdminProvider = adminRead("membershipBillsAdmin", &MembershipRepository::adminBills);
const state::FutureProvider<Json> membershipPaymentsProvider = adminRead("membershipPayments", &MembershipRepository::payments);
const state::FutureProvider<Json> membershipPaymentSettingsProvider =
    adminRead("membershipPaymentSettings", &MembershipRepository::paymentSettings);

}  // namespace zelmo
