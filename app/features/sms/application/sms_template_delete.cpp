/*
 * Deletes one template by id and then invalidates the template list. The order matters:
 * invalidating before the delete has finished could load the old row again, and a delete that
 * throws leaves the list as it was.
 */
#include "features/sms/application/sms_template_delete.h"

#include "features/sms/application/sms_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

SmsTemplateDelete::SmsTemplateDelete(state::ProviderContainer& container, ActionReporter reporter, QString templateId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Deleting the template")),
      m_templateId(std::move(templateId)) {}

QCoro::Task<> SmsTemplateDelete::run() {
    const std::shared_ptr<SmsRepository> repository = container().read(smsRepositoryProvider);
    co_await step(repository->deleteTemplate(m_templateId));
    container().invalidate(smsTemplatesProvider);
}

}  // namespace zelmo
