/*
 * Sends one message again through the repository, invalidates the lists that show it, and returns
 * the result to whoever awaits the job.
 */
#include "features/sms/application/sms_message_retry.h"

#include "features/sms/application/sms_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

SmsMessageRetry::SmsMessageRetry(state::ProviderContainer& container, ActionReporter reporter, SmsMessage message,
                                 std::vector<const state::ProviderBase*> lists)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Sending the message again")), m_message(std::move(message)),
      m_lists(std::move(lists)) {}

QCoro::Task<SendResult> SmsMessageRetry::run() {
    const std::shared_ptr<SmsRepository> repository = container().read(smsRepositoryProvider);
    const SendResult result = co_await step(repository->retry(m_message));
    // The result is not examined first, so the lists are invalidated whatever it says; only an
    // exception from the step skips this.
    container().invalidate(smsThreadsProvider);
    for (const state::ProviderBase* list : m_lists) {
        container().invalidate(*list);
    }
    co_return result;
}

}  // namespace zelmo
