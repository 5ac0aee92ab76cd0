/*
 * Deletes one message through the repository and then invalidates the thread list and the caller's
 * lists.
 */
#include "features/sms/application/sms_message_delete.h"

#include "features/sms/application/sms_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

// The lists are kept as plain pointers and used after the wait, so the providers must outlive the
// job.
SmsMessageDelete::SmsMessageDelete(state::ProviderContainer& container, ActionReporter reporter, QString messageId,
                                   std::vector<const state::ProviderBase*> lists)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Deleting the message")), m_messageId(std::move(messageId)),
      m_lists(std::move(lists)) {}

QCoro::Task<> SmsMessageDelete::run() {
    const std::shared_ptr<SmsRepository> repository = container().read(smsRepositoryProvider);
    // If this throws, nothing below is invalidated.
    co_await step(repository->deleteMessage(m_messageId));
    container().invalidate(smsThreadsProvider);
    for (const state::ProviderBase* list : m_lists) {
        container().invalidate(*list);
    }
}

}  // namespace zelmo
