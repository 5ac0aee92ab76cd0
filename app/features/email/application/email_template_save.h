#pragma once

#include "features/auth/application/session_job.h"
#include "features/email/data/email_repository.h"
#include "features/email/domain/email_template.h"

#include <QCoroTask>

namespace zelmo {

// A category's confirmation template saved, as a job of the session: the save, then the templates read
// again, also when the editor is gone by then.
class EmailTemplateSave final : public SessionJobOf<EmailTemplate> {
public:
    EmailTemplateSave(state::ProviderContainer& container, ActionReporter reporter, EmailTemplateInput input);

private:
    QCoro::Task<EmailTemplate> run() override;

    EmailTemplateInput m_input;
};

}  // namespace zelmo
