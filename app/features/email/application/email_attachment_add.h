#pragma once

#include "features/auth/application/session_job.h"
#include "features/email/domain/email_attachment.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace zelmo {

// A file attached to a confirmation template, as a job of the session: the upload, then the templates
// read again, also when the editor is gone by then.
class EmailAttachmentAdd final : public SessionJobOf<EmailAttachment> {
public:
    EmailAttachmentAdd(state::ProviderContainer& container, ActionReporter reporter, QString templateId, QString fileName,
                       QByteArray bytes);

private:
    QCoro::Task<EmailAttachment> run() override;

    QString m_templateId;
    QString m_fileName;
    QByteArray m_bytes;
};

}  // namespace zelmo
