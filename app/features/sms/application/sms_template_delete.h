#pragma once

#include "features/auth/application/session_job.h"

#include <QCoroTask>
#include <QString>

namespace zelmo {

// An SMS template deleted as a job of the session: the delete, then the templates read again.
class SmsTemplateDelete final : public SessionJobOf<void> {
public:
    SmsTemplateDelete(state::ProviderContainer& container, ActionReporter reporter, QString templateId);

private:
    QCoro::Task<> run() override;

    QString m_templateId;
};

}  // namespace zelmo
