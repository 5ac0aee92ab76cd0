/*
 * Runs one update of the SMTP settings row through the shared repository, then marks the loaded
 * settings stale.
 */
#include "features/email/application/smtp_settings_save.h"

#include "features/email/application/email_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

SmtpSettingsSave::SmtpSettingsSave(state::ProviderContainer& container, ActionReporter reporter, SmtpSettingsInput input)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the SMTP settings")), m_input(std::move(input)) {}

QCoro::Task<> SmtpSettingsSave::run() {
    const std::shared_ptr<EmailRepository> repository = container().read(emailRepositoryProvider);
    // A save that changed no row throws here, so the invalidation below follows successful saves
    // only.
    co_await step(repository->saveSmtpSettings(m_input));
    container().invalidate(smtpSettingsProvider);
}

}  // namespace zelmo
