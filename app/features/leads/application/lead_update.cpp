/*
 * Saves one lead's changes through the repository as a session job, then has the lead list load
 * again; a failed write throws past that refresh.
 */
#include "features/leads/application/lead_update.h"

#include "features/leads/application/lead_repository_provider.h"
#include "features/leads/application/leads_screen_providers.h"

#include "state/provider_container.h"

namespace zelmo {

// The base is initialised before the members, so changes.callStatus is read before changes is
// moved into m_changes.
LeadUpdate::LeadUpdate(state::ProviderContainer& container, ActionReporter reporter, QString leadId,
                       LeadRepository::LeadChanges changes)
    : SessionJobOf(container, std::move(reporter),
                   changes.callStatus ? QStringLiteral("Saving the lead's outcome") : QStringLiteral("Saving the lead's notes")),
      m_leadId(std::move(leadId)), m_changes(std::move(changes)) {}

QCoro::Task<> LeadUpdate::run() {
    const std::shared_ptr<LeadRepository> repository = container().read(leadRepositoryProvider);
    co_await step(repository->updateLead(m_leadId, m_changes));
    container().invalidate(detail::leadsProvider);
}

}  // namespace zelmo
