/*
 * Uploads a file to a template through the repository and, once that has succeeded, invalidates
 * the templates so that they are read again.
 */
#include "features/email/application/email_attachment_add.h"

#include "features/email/application/email_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

EmailAttachmentAdd::EmailAttachmentAdd(state::ProviderContainer& container, ActionReporter reporter, QString templateId,
                                       QString fileName, QByteArray bytes)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Attaching the file")), m_templateId(std::move(templateId)),
      m_fileName(std::move(fileName)), m_bytes(std::move(bytes)) {}

QCoro::Task<EmailAttachment> EmailAttachmentAdd::run() {
    // The shared pointer is held in the coroutine's frame, keeping the repository alive during the
    // upload.
    const std::shared_ptr<EmailRepository> repository = container().read(emailRepositoryProvider);
    EmailAttachment added = co_await step(repository->addAttachment(m_templateId, m_fileName, m_bytes));
    // An exception from the upload leaves run() before this line.
    container().invalidate(emailTemplatesProvider);
    co_return added;
}

}  // namespace zelmo
