/*
 * Cancels a scheduled message by deleting its row through the repository, then invalidates the
 * lists it was given. The invalidation sits in reread() and not in run(), so it does not depend on
 * the cancel having succeeded.
 */
#include "features/sms/application/sms_scheduled_cancel.h"

#include "features/sms/application/sms_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

SmsScheduledCancel::SmsScheduledCancel(state::ProviderContainer& container, ActionReporter reporter, QString messageId,
                                       std::vector<const state::ProviderBase*> lists)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Cancelling the scheduled message")),
      m_messageId(std::move(messageId)), m_lists(std::move(lists)) {}

QCoro::Task<> SmsScheduledCancel::run() {
    const std::shared_ptr<SmsRepository> repository = container().read(smsRepositoryProvider);
    co_await step(repository->cancelScheduled(m_messageId));
}

// The pointers in m_lists are not owned; the providers must outlive the job.
void SmsScheduledCancel::reread() {
    for (const state::ProviderBase* list : m_lists) {
        container().invalidate(*list);
    }
}

}  // namespace zelmo
