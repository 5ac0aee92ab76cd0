/*
 * Runs one template save through the shared repository, then marks the template list stale so that
 * it is loaded again.
 */
#include "features/email/application/email_template_save.h"

#include "features/email/application/email_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

EmailTemplateSave::EmailTemplateSave(state::ProviderContainer& container, ActionReporter reporter, EmailTemplateInput input)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the email template")), m_input(std::move(input)) {}

QCoro::Task<EmailTemplate> EmailTemplateSave::run() {
    const std::shared_ptr<EmailRepository> repository = container().read(emailRepositoryProvider);
    EmailTemplate saved = co_await step(repository->saveTemplate(m_input));
    // Comes after the awaited save, so an exception from it skips this line and the templates
    // already loaded stay in place.
    container().invalidate(emailTemplatesProvider);
    co_return saved;
}

}  // namespace zelmo
