/*
 * Sends a test email through the booking repository, and keeps the reading again of the settings
 * and the log apart from the send.
 */
#include "features/email/application/smtp_test_email_send.h"

#include "features/booking/application/booking_providers.h"
#include "features/email/application/email_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

SmtpTestEmailSend::SmtpTestEmailSend(state::ProviderContainer& container, ActionReporter reporter, QString recipient)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Sending the test email")), m_recipient(std::move(recipient)) {}

QCoro::Task<> SmtpTestEmailSend::run() {
    const std::shared_ptr<BookingRepository> repository = container().read(bookingRepositoryProvider);
    co_await step(repository->sendTestEmail(m_recipient));
}

// Kept out of run(), where an exception from the send would skip any line after the co_await.
void SmtpTestEmailSend::reread() {
    container().invalidate(smtpSettingsProvider);
    container().invalidate(email_templates::logsProvider);
}

}  // namespace zelmo
