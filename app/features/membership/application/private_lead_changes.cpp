/*
 * Adds and deletes a member's private leads as session jobs. Both await one repository write
 * through MembershipWrite::keepingText and then invalidate the private leads provider, in that
 * order, so that the next read sees the change.
 */
#include "features/membership/application/private_lead_changes.h"

#include "features/membership/application/membership_providers.h"
#include "features/membership/application/membership_write.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

PrivateLeadAdd::PrivateLeadAdd(state::ProviderContainer& container, ActionReporter reporter, Lead lead)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Adding the private lead")), m_lead(std::move(lead)) {}

QCoro::Task<> PrivateLeadAdd::run() {
    // The local pointer keeps the repository alive while its coroutine is suspended in the write.
    const std::shared_ptr<MembershipRepository> repository = container().read(membershipRepositoryProvider);
    co_await step(MembershipWrite::keepingText(repository->addPrivateLead(m_lead.email, m_lead.fullName, m_lead.phone)));
    // Private leads appear in no count of the administrator's summary, so one provider is enough.
    container().invalidate(privateMemberLeadsProvider);
}

PrivateLeadDelete::PrivateLeadDelete(state::ProviderContainer& container, ActionReporter reporter, QString leadId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Deleting the private lead")), m_leadId(std::move(leadId)) {}

QCoro::Task<> PrivateLeadDelete::run() {
    const std::shared_ptr<MembershipRepository> repository = container().read(membershipRepositoryProvider);
    // The id is handed over by value, so the repository's coroutine has its own copy.
    co_await step(MembershipWrite::keepingText(repository->deletePrivateLead(m_leadId)));
    container().invalidate(privateMemberLeadsProvider);
}

}  // namespace zelmo
