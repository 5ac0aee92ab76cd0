/*
 * Runs the administrator's changes as session jobs that share one path. A constructor moves the
 * form's values into the job and picks the text naming the action; run() then takes the repository
 * from the container, awaits one write through MembershipWrite::keepingText, and invalidates the
 * providers whose rows that write changed. The invalidations come after the awaited write, because
 * a read started earlier could still return the old rows.
 */
#include "features/membership/application/membership_admin_changes.h"

#include "features/membership/application/membership_providers.h"
#include "features/membership/application/membership_write.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

MemberCreate::MemberCreate(state::ProviderContainer& container, ActionReporter reporter, Member member)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Adding the member")), m_member(std::move(member)) {}

QCoro::Task<> MemberCreate::run() {
    // Held in a local for the whole run: the repository's coroutines use its members after they
    // suspend, so it has to outlive the awaited write.
    const std::shared_ptr<MembershipRepository> repository = container().read(membershipRepositoryProvider);
    co_await step(MembershipWrite::keepingText(repository->createMember(m_member.email, m_member.fullName, m_member.password)));
    // A new account changes both the member list and the "members" count of the summary.
    container().invalidate(membershipMembersProvider);
    container().invalidate(membershipAdminSummaryProvider);
}

MembershipPlanCreate::MembershipPlanCreate(state::ProviderContainer& container, ActionReporter reporter, Plan plan)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Adding the plan")), m_plan(std::move(plan)) {}

QCoro::Task<> MembershipPlanCreate::run() {
    const std::shared_ptr<MembershipRepository> repository = container().read(membershipRepositoryProvider);
    // The repository takes the description before the name, the reverse of Plan's field order.
    // Both are QString, so a swap would still compile.
    co_await step(MembershipWrite::keepingText(repository->createPlan(m_plan.description, m_plan.name, m_plan.price)));
    // The summary has no count of plans, so it stays as it is.
    container().invalidate(membershipPlansProvider);
}

PaymentReview::PaymentReview(state::ProviderContainer& container, ActionReporter reporter, QString submissionId, bool approve,
                             std::optional<QString> reason)
    : SessionJobOf(container, std::move(reporter),
                   approve ? QStringLiteral("Approving the payment") : QStringLiteral("Rejecting the payment")),
      m_submissionId(std::move(submissionId)), m_approve(approve), m_reason(std::move(reason)) {}

QCoro::Task<> PaymentReview::run() {
    const std::shared_ptr<MembershipRepository> repository = container().read(membershipRepositoryProvider);
    // The reason is passed on for an approval as well; m_approve alone decides which backend
    // function runs.
    co_await step(MembershipWrite::keepingText(repository->reviewPayment(m_submissionId, m_approve, m_reason)));
    // A reviewed payment changes in the list and can leave the summary's "reviews" count, so both
    // are read again.
    container().invalidate(membershipPaymentsProvider);
    container().invalidate(membershipAdminSummaryProvider);
}

PaymentSettingsSave::PaymentSettingsSave(state::ProviderContainer& container, ActionReporter reporter, Settings settings)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the GCash settings")),
      m_settings(std::move(settings)) {}

QCoro::Task<> PaymentSettingsSave::run() {
    const std::shared_ptr<MembershipRepository> repository = container().read(membershipRepositoryProvider);
    co_await step(MembershipWrite::keepingText(
        repository->savePaymentSettings(m_settings.accountName, m_settings.accountNumber, m_settings.instructions)));
    container().invalidate(membershipPaymentSettingsProvider);
}

}  // namespace zelmo
