/*
 * Writes the form through the repository, invalidates the template list and returns the template
 * as the database stored it, not as it was typed. When the repository refuses the save, for
 * instance over a second active text for one booking category, the exception leaves run() before
 * the list is touched.
 */
#include "features/sms/application/sms_template_save.h"

#include "features/sms/application/sms_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

SmsTemplateSave::SmsTemplateSave(state::ProviderContainer& container, ActionReporter reporter, Form form)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the template")), m_form(std::move(form)) {}

QCoro::Task<SmsTemplate> SmsTemplateSave::run() {
    const std::shared_ptr<SmsRepository> repository = container().read(smsRepositoryProvider);
    SmsTemplate saved = co_await step(repository->saveTemplate(m_form.id, m_form.name, m_form.category, m_form.body,
                                                               m_form.bookingCategoryId, m_form.isActive));
    container().invalidate(smsTemplatesProvider);
    co_return saved;
}

}  // namespace zelmo
