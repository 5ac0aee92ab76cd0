/*
 * Removes an attachment through the repository, with the invalidation of the templates kept in its
 * own override, so that an exception from the removal does not skip it as a later line of run()
 * would be skipped.
 */
#include "features/email/application/email_attachment_remove.h"

#include "features/email/application/email_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

EmailAttachmentRemove::EmailAttachmentRemove(state::ProviderContainer& container, ActionReporter reporter,
                                             EmailAttachment attachment)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Removing the attachment")),
      m_attachment(std::move(attachment)) {}

QCoro::Task<> EmailAttachmentRemove::run() {
    const std::shared_ptr<EmailRepository> repository = container().read(emailRepositoryProvider);
    co_await step(repository->removeAttachment(m_attachment));
}

void EmailAttachmentRemove::reread() { container().invalidate(emailTemplatesProvider); }

}  // namespace zelmo
