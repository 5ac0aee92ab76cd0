#pragma once

#include "features/auth/application/session_job.h"
#include "features/leads/data/lead_repository.h"

#include <QString>

namespace zelmo {

// Writes a lead's outcome of a call (its call status, with a callback time when one was set) or its
// notes, then reads the leads again.
class LeadUpdate final : public SessionJobOf<void> {
public:
    LeadUpdate(state::ProviderContainer& container, ActionReporter reporter, QString leadId, LeadRepository::LeadChanges changes);

private:
    QCoro::Task<> run() override;

    QString m_leadId;
    LeadRepository::LeadChanges m_changes;
};

}  // namespace zelmo
