#pragma once

#include "features/auth/application/session_job.h"
#include "features/email/domain/email_attachment.h"

#include <QCoroTask>

namespace zelmo {

// A template's attachment removed, as a job of the session: the removal, then the templates read again,
// also after a failure: the row may be gone even though its file could not be removed.
class EmailAttachmentRemove final : public SessionJobOf<void> {
public:
    EmailAttachmentRemove(state::ProviderContainer& container, ActionReporter reporter, EmailAttachment attachment);

private:
    QCoro::Task<> run() override;
    void reread() override;

    EmailAttachment m_attachment;
};

}  // namespace zelmo
