#pragma once

#include "features/auth/application/session_job.h"

#include <QCoroTask>
#include <QString>

namespace zelmo {

// A member's private lead added as a job of the session: the write, then the private leads read again,
// also when the page is gone by then.
class PrivateLeadAdd final : public SessionJobOf<void> {
public:
    struct Lead {
        QString email;
        QString fullName;
        QString phone;
    };

    PrivateLeadAdd(state::ProviderContainer& container, ActionReporter reporter, Lead lead);

private:
    QCoro::Task<> run() override;

    Lead m_lead;
};

// A member's private lead deleted as a job of the session, then the private leads read again.
class PrivateLeadDelete final : public SessionJobOf<void> {
public:
    PrivateLeadDelete(state::ProviderContainer& container, ActionReporter reporter, QString leadId);

private:
    QCoro::Task<> run() override;

    QString m_leadId;
};

}  // namespace zelmo
