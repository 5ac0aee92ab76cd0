/*
 * Marks a conversation read up to a given message and then invalidates the lists it was given. The
 * repository swallows a failed mark, so the lists are read again in that case too and show the
 * count the server really holds. The provider pointers are not owned and must outlive the job.
 */
#include "features/sms/application/sms_thread_mark_read.h"

#include "features/sms/application/sms_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

SmsThreadMarkRead::SmsThreadMarkRead(state::ProviderContainer& container, ActionReporter reporter, QString threadId,
                                     QString shownThrough, std::vector<const state::ProviderBase*> lists)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Marking the conversation read")),
      m_threadId(std::move(threadId)), m_shownThrough(std::move(shownThrough)), m_lists(std::move(lists)) {}

QCoro::Task<> SmsThreadMarkRead::run() {
    const std::shared_ptr<SmsRepository> repository = container().read(smsRepositoryProvider);
    co_await step(repository->markRead(m_threadId, m_shownThrough));
    for (const state::ProviderBase* list : m_lists) {
        container().invalidate(*list);
    }
}

}  // namespace zelmo
